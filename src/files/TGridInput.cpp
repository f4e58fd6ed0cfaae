#include "TGridInput.h"

#include <cstring>

#include "TGzipSource.h"
#include "TPrefixSource.h"

namespace {
const char kGzipSuffix[] = ".gz";

bool EndsWithGzipSuffix(const std::string& name) {
  const std::size_t n = sizeof kGzipSuffix - 1;
  return name.size() >= n && name.compare(name.size() - n, n, kGzipSuffix) == 0;
}
}  // namespace

TGridInput::TGridInput(const std::string& name)
    : TGridInput(TDescriptorSource(name), name, EndsWithGzipSuffix(name)) {}

std::unique_ptr<TGridInput> TGridInput::StandardInput(const std::string& shownName) {
  return std::unique_ptr<TGridInput>(new TGridInput(TDescriptorSource::StandardInput(shownName), shownName, false));
}

TGridInput::TGridInput(TDescriptorSource descriptor, const std::string& name, bool gzipByName)
    : MbrDescriptor(std::move(descriptor)) {
  // The first bytes tell gzip; a pipe cannot be read again, so they are handed
  // out once more in front of the rest.
  std::string start(sizeof TGzipSource::kMagic, '\0');
  std::size_t got = 0;
  for (std::size_t n; got < start.size() && (n = MbrDescriptor.Read(&start[got], start.size() - got)) > 0;) got += n;
  start.resize(got);
  const bool magic = got == sizeof TGzipSource::kMagic && std::memcmp(start.data(), TGzipSource::kMagic, got) == 0;
  MbrPrefix = std::make_unique<TPrefixSource>(std::move(start), MbrDescriptor);
  if (gzipByName || magic) {
    MbrGzip = std::make_unique<TGzipSource>(*MbrPrefix, name);
    MbrText = std::make_unique<TChunkBuffer>(*MbrGzip);
  } else {
    MbrText = std::make_unique<TChunkBuffer>(*MbrPrefix);
  }
}

TGridInput::~TGridInput() = default;
