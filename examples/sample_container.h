// The sample container shipped in examples/sample.d88: two images with a
// handful of files that show what the tool does.
#ifndef EXAMPLES_SAMPLE_CONTAINER_H_
#define EXAMPLES_SAMPLE_CONTAINER_H_

#include "testing/d88_builder.h"

namespace d88test {

// The bytes of examples/sample.d88.
Bytes sampleContainer();

}  // namespace d88test

#endif  // EXAMPLES_SAMPLE_CONTAINER_H_
