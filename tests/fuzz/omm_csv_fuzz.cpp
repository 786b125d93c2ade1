// The OMM CSV reader under arbitrary input.
#include "tests/fuzz/omm_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quelvor::fuzz::checkOmmReader(data, size, quelvor::ElementFileFormat::OmmCsv);
    return 0;
}
