/*
 * Opens a grid's bytes from a named file, from standard input or from a caller's source, and
 * stacks readers over them. A prefix source hands back the bytes first read to look for gzip's
 * magic, an optional gzip decoder follows, and a chunk buffer sits on top. Bytes from a caller's
 * source are tallied through TCountedSource, while a descriptor counts its own.
 */
#include "TGridInput.h"

#include <cstring>

#include "TGridFault.h"
#include "TGzipSource.h"
#include "TPrefixSource.h"

namespace {
const char kGzipSuffix[] = ".gz";
}  // namespace

bool TGridInput::NamedAsGzip(const std::string& name) {
  // The size without the terminating null, so ".gz" compares three characters against the end of
  // the name.
  const std::size_t n = sizeof kGzipSuffix - 1;
  return name.size() >= n && name.compare(name.size() - n, n, kGzipSuffix) == 0;
}

// A caller's source, whose bytes are counted into the input's tally.
class TGridInput::TCountedSource : public TByteSource {
 public:
  TCountedSource(TByteSource& source, long long& counted) : MbrSource(source), MbrCounted(counted) {}
  std::size_t Read(char* into, std::size_t room) override {
    const std::size_t n = MbrSource.Read(into, room);
    MbrCounted += static_cast<long long>(n);
    return n;
  }

 private:
  TByteSource& MbrSource;
  long long& MbrCounted;
};

TGridInput::TGridInput(const std::string& name)
    : TGridInput(std::make_unique<TDescriptorSource>(name), name, NamedAsGzip(name)) {}

std::unique_ptr<TGridInput> TGridInput::StandardInput(const std::string& shownName) {
  return std::unique_ptr<TGridInput>(
      new TGridInput(std::make_unique<TDescriptorSource>(TDescriptorSource::StandardInput(shownName)), shownName,
                     false));
}

TGridInput::TGridInput(TByteSource& source, const std::string& shownName)
    : MbrCounted(std::make_unique<TCountedSource>(source, MbrStoredBytesRead)) {
  Open(*MbrCounted, shownName, false);
}

TGridInput::TGridInput(std::unique_ptr<TDescriptorSource> descriptor, const std::string& name, bool gzipByName)
    : MbrDescriptor(std::move(descriptor)) {
  Open(*MbrDescriptor, name, gzipByName);
}

void TGridInput::Open(TByteSource& stored, const std::string& name, bool gzipByName) {
  // The first bytes tell gzip; a pipe cannot be read again, so they are handed
  // out once more in front of the rest.
  std::string start(sizeof TGzipSource::kMagic, '\0');
  std::size_t got = 0;
  // Reads repeat because a pipe may return fewer bytes than asked. End of input stops the loop
  // early, and a start shorter than the magic can never match it.
  for (std::size_t n; got < start.size() && (n = stored.Read(&start[got], start.size() - got)) > 0;) got += n;
  start.resize(got);
  const bool magic = got == sizeof TGzipSource::kMagic && std::memcmp(start.data(), TGzipSource::kMagic, got) == 0;
  MbrPrefix = std::make_unique<TPrefixSource>(std::move(start), stored);
  if (gzipByName || magic) {
    MbrGzip = std::make_unique<TGzipSource>(*MbrPrefix, name);
    MbrText = std::make_unique<TChunkBuffer>(*MbrGzip);
  } else {
    MbrText = std::make_unique<TChunkBuffer>(*MbrPrefix);
  }
}

TGridInput::~TGridInput() = default;

void TGridInput::PlaceFault(TGridFault& fault, long long heldLine) {
  // The offset always comes from the text. A line the reader already set is kept; otherwise an
  // early end takes the last line that held content rather than the next byte's line.
  fault.offset = MbrText->Offset();
  if (fault.line != 0) return;
  if (heldLine != 0) {
    fault.line = heldLine;
  } else if (fault.kind == TGridFault::TKind::UnexpectedEnd) {
    fault.line = MbrText->LineOfEnd();
  } else {
    fault.line = MbrText->LineOfNext();
  }
}
