// The English texts of the tool's messages (messages.h), for a terminal
// whose user does not read Japanese and for --lang en.
#ifndef TOOL_MESSAGES_ENGLISH_H_
#define TOOL_MESSAGES_ENGLISH_H_

namespace d88unpack {

// One message of messages.h and its English text: the same parts (every
// printf conversion, every line end) in the same order, ASCII alone.
struct EnglishText {
  const char* japanese;
  const char* english;
};

// Every message that has an English text, in the order of messages.h.
extern const EnglishText kEnglishTexts[];
extern const int kEnglishTextCount;

// The English text of the message whose Japanese text is `japanese` (its
// bytes, wherever they are stored); nullptr for a text that has none (an
// ASCII text, or a message not given one yet, which then stays Japanese).
const char* englishText(const char* japanese);

}  // namespace d88unpack

#endif  // TOOL_MESSAGES_ENGLISH_H_
