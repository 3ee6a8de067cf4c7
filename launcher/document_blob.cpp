// The application document, embedded in the POSIX launcher as read-only bytes.
// KELVARA_DOCUMENT_FILE is set by the build to the document's path.
#include "document_blob.hpp"

#ifndef KELVARA_DOCUMENT_FILE
#error "KELVARA_DOCUMENT_FILE must name the document to embed"
#endif

extern "C" const unsigned char kelvara_document_begin[];
extern "C" const unsigned char kelvara_document_end[];

asm(".section .rodata.kelvara_document,\"a\"\n"
    ".balign 16\n"
    ".hidden kelvara_document_begin\n"
    ".hidden kelvara_document_end\n"
    "kelvara_document_begin:\n"
    ".incbin \"" KELVARA_DOCUMENT_FILE
    "\"\n"
    "kelvara_document_end:\n"
    ".previous\n");

namespace kelvara::launcher {

std::span<const std::byte> embedded_document() {
  return {reinterpret_cast<const std::byte*>(kelvara_document_begin),
          static_cast<std::size_t>(kelvara_document_end - kelvara_document_begin)};
}

}  // namespace kelvara::launcher
