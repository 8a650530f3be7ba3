#include "tool/pack_run.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d88/d88_writer.h"
#include "tool/archive_run.h"
#include "tool/encoding.h"
#include "tool/listing.h"
#include "tool/messages.h"
#include "tool/pack_plan.h"
#include "tool/pack_write.h"
#include "tool/platform.h"
#include "tool/terminal_language.h"

namespace d88unpack {

namespace {

// The writer's bytes into the output file, in pieces of 256 KiB: few
// system calls, and little memory whatever the container's size.
class OutputSink : public d88::ByteSink {
 public:
  explicit OutputSink(OutputFile& file) : file_(file), buffer_(new uint8_t[kPiece]) {}

  bool write(const uint8_t* bytes, size_t size) override {
    if (size == 0) return true;
    if (size <= kPiece - used_) {
      std::memcpy(buffer_.get() + used_, bytes, size);
      used_ += size;
      return true;
    }
    if (!flush()) return false;
    if (size >= kPiece) {
      const BytePiece piece = {bytes, size};
      return file_.write(&piece, 1);
    }
    std::memcpy(buffer_.get(), bytes, size);
    used_ = size;
    return true;
  }

  bool flush() {
    const BytePiece piece = {buffer_.get(), used_};
    const bool written = used_ == 0 || file_.write(&piece, 1);
    used_ = 0;
    return written;
  }

 private:
  static constexpr size_t kPiece = 256 * 1024;
  OutputFile& file_;
  const std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;
};

const char* sourceLabel(PlannedImage::From from) {
  switch (from) {
    case PlannedImage::From::kD88:
      return "d88";
    case PlannedImage::From::kPlain:
      return "plain";
    case PlannedImage::From::kHeld:
      return "formatted";
    case PlannedImage::From::kBlank:
      break;
  }
  return "blank";
}

// The -v or -j line of image `number` (from 1), written as `image`.
void listImage(const PackOptions& options, const PlannedImage& image, int32_t number,
               const Encoding& shown, const Encoding& utf8, std::FILE* listing) {
  const char* const field = reinterpret_cast<const char*>(image.fields.name.data());
  const std::string name(field, strnlen(field, static_cast<size_t>(d88::kNameSize)));
  const std::string media = mediaTypeName(image.fields.mediaType);
  if (options.json) {
    const PackInput& input = options.inputs[image.input];
    std::fputs(("{\"container\":" + jsonString(options.output) + ",\"image\":" +
                std::to_string(number) + ",\"source\":\"" + sourceLabel(image.from) + "\"" +
                (input.path.empty() ? std::string() : ",\"input\":" + jsonString(input.path)) +
                ",\"imageName\":" + jsonString(utf8.show(name).text) +
                ",\"storedImageName\":\"" + hexBytes(name) + "\",\"media\":\"" + media +
                "\",\"geometry\":\"" + image.geometry.text() +
                "\",\"size\":" + std::to_string(image.bytes) + "}\n")
                   .c_str(),
               listing);
    return;
  }
  std::fprintf(listing, shown.text(kPackImageLine).c_str(), static_cast<int>(number),
               shown.show(name).text.c_str(), media.c_str(), image.geometry.text().c_str(),
               std::to_string(image.bytes).c_str());
}

// Opens the directory of `output` (none for a name without one) into
// *directory and stores the name inside it; false, reported, when the
// directory does not exist.
bool openOutputDirectory(const std::string& output, OutputDirectory* directory,
                         std::string* name, const Encoding& shown, std::FILE* messages) {
  // A backslash separates directories where no name can hold one (Windows).
  const size_t slash = output.find_last_of(systemRefusesCharacter('\\') ? "/\\" : "/");
  const std::string directoryPath = slash == std::string::npos ? "" : output.substr(0, slash + 1);
  *name = slash == std::string::npos ? output : output.substr(slash + 1);
  if (!directoryPath.empty() && !directory->openExisting(directoryPath)) {
    std::fprintf(messages, shown.text(kPackNoDirectory).c_str(), directoryPath.c_str());
    return false;
  }
  return true;
}

}  // namespace

bool writeContainer(const std::string& output, bool keepExisting, const PackOptions& options,
                    const std::vector<PlannedImage>& images, const Encoding& messagesShown,
                    std::FILE* messages) {
  OutputDirectory directory;
  std::string name;
  if (!openOutputDirectory(output, &directory, &name, messagesShown, messages)) return false;
  OutputFile file;
  // Every input was compared with OUTPUT above; nothing at the name is kept
  // from being replaced but by -n.
  switch (file.create(directory, name, FileIdentity{}, keepExisting)) {
    case OutputFile::Created::kCreated:
      break;
    case OutputFile::Created::kExists:
      std::fprintf(messages, "%s: %s", output.c_str(), messagesShown.text(kKept).c_str());
      return false;
    case OutputFile::Created::kIsContainer:
      std::fprintf(messages, messagesShown.text(kPackOutputIsInput).c_str(), output.c_str());
      return false;
    case OutputFile::Created::kFailed:
      std::fprintf(messages, messagesShown.text(kWriteFailureNamed).c_str(), output.c_str(),
                   failureReason().c_str());
      return false;
  }
  OutputSink sink(file);
  d88::D88Writer writer(sink);
  if (!writePlannedImages(options, images, writer, messagesShown, messages)) {
    if (writer.failed()) {
      std::fprintf(messages, messagesShown.text(kWriteFailureNamed).c_str(), output.c_str(),
                   failureReason().c_str());
    }
    return false;
  }
  const OutputFile::Placed placed = sink.flush() ? file.close() : OutputFile::Placed::kFailed;
  if (placed == OutputFile::Placed::kIsContainer) {
    std::fprintf(messages, messagesShown.text(kPackOutputIsInput).c_str(), output.c_str());
    return false;
  }
  if (placed == OutputFile::Placed::kExists) {
    // Something came to the name after the look: kept, as -n keeps it.
    std::fprintf(messages, "%s: %s", output.c_str(), messagesShown.text(kKept).c_str());
    return 1;
  }
  if (placed == OutputFile::Placed::kFailed) {
    std::fprintf(messages, messagesShown.text(kWriteFailureNamed).c_str(), output.c_str(),
                 failureReason().c_str());
    return false;
  }
  return true;
}

int runPack(const PackOptions& options, std::FILE* listing, std::FILE* messages) {
  Cp932Converter converter;
  if ((options.utf8 || options.json) && !converter.open()) {
    if (speaksEnglish(messages, options.language, terminalLocale())) {
      std::fputs(Encoding().inEnglish(true).text(kNoConverter).c_str(), messages);
    } else {
      std::fputs(options.utf8 ? kNoConverterUtf8 : kNoConverter, messages);
    }
    return 1;
  }
  const Encoding utf8(&converter);
  const TerminalLocale locale = terminalLocale();
  const Encoding messagesShown =
      shownOn(messages, options.utf8, options.language, locale, &converter);
  const Encoding listingShown =
      shownOn(listing, options.utf8, options.language, locale, &converter);

  // The output's directory must exist: a mistyped path makes no tree. It
  // is looked at before the inputs, and again when the container is written.
  const std::string& output = options.output;
  {
    OutputDirectory directory;
    std::string name;
    if (!openOutputDirectory(output, &directory, &name, messagesShown, messages)) return 1;
  }
  // Whatever is at OUTPUT now, so that an input that is it is refused.
  FileIdentity outputIdentity;
  if (std::FILE* const existing = openContainer(output.c_str(), &outputIdentity)) {
    std::fclose(existing);
  }
  // An archive input gives its disks, each an input of its own.
  PackOptions expanded = options;
  if (!expandArchiveInputs(&expanded, outputIdentity, messagesShown, messages)) return 1;
  std::vector<PlannedImage> images;
  if (!planImages(expanded, outputIdentity, &converter, messagesShown, messages, &images)) {
    return 1;
  }

  if (!writeContainer(options.output, options.keepExisting, expanded, images, messagesShown,
                      messages)) {
    return 1;
  }
  if (options.verbose || options.json) {
    for (size_t i = 0; i < images.size(); ++i) {
      listImage(options, images[i], static_cast<int32_t>(i + 1), listingShown, utf8, listing);
    }
  }
  return std::fflush(listing) == 0 && !std::ferror(listing) ? 0 : 1;
}

}  // namespace d88unpack
