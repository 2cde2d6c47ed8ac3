// Resource archives (".kzp"): the index read whole, then entries read by name.

#include <vector>

#include "FuzzEnvironment.h"
#include "FuzzTarget.h"
#include "io/PackedFileManager.h"

ZANDREL_FUZZ_TARGET(Archive)
{
    Fuzz::UseEnvironment();
    Fuzz::WriteResource("fuzz.kzp", data, size);
    IO::PackedFile archive;
    if (!archive.Open(Fuzz::DiskPath("fuzz.kzp"))) return;
    std::vector<std::uint8_t> entry;
    for (const char* name : {"fuzz/a", "fuzz/a.png", "fuzz/script/x.txt", "a"}) archive.ReadEntry(name, entry);
}
