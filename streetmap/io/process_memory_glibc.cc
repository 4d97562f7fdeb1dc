#include "streetmap/io/process_memory.h"

#include <malloc.h>

namespace streetmap {

void KeepFreedMemory() {
  // The largest threshold the library takes (32 MiB on a 64-bit system):
  // only an input near the input size limit is mapped apart. The top of
  // the heap is not given back either.
  constexpr int kMappedBlockSize = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kMappedBlockSize);
  mallopt(M_TRIM_THRESHOLD, kMappedBlockSize);
}

}  // namespace streetmap
