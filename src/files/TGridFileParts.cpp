#include "TGridFileParts.h"

#include <sys/stat.h>

#include <algorithm>

#include "TDescriptorSource.h"

namespace {
const char* const kChangedWhileRead = "The file changed while it was read: ";
}  // namespace

// What tells one state of an open file from another: the same file, unchanged,
// has the same identity.
struct TGridFileParts::TIdentity {
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedSeconds = 0;
  long modifiedNanoseconds = 0;

  explicit TIdentity(const TDescriptorSource& file) {
    struct stat info;
    if (::fstat(file.Descriptor(), &info) != 0) return;
    regular = S_ISREG(info.st_mode);
    device = info.st_dev;
    inode = info.st_ino;
    size = info.st_size;
    modifiedSeconds = info.st_mtim.tv_sec;
    modifiedNanoseconds = info.st_mtim.tv_nsec;
  }

  bool operator==(const TIdentity& other) const {
    return regular == other.regular && device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
  }
};

TGridFileParts::TPart::~TPart() = default;

TGridFileParts::TGridFileParts(const TDescriptorSource& file, long long split)
    : MbrFile(file), MbrIdentity(std::make_unique<TIdentity>(file)), MbrFirst(NewPart(0)) {
  MbrHeader = MbrFirst->MbrScanner->ReadHeader();
  Divide(MbrFirst->MbrScanner->Consumed(), split);
}

TGridFileParts::TGridFileParts(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                               long long split)
    : MbrFile(file), MbrIdentity(std::make_unique<TIdentity>(file)), MbrFirst(NewPart(cellsStart)),
      MbrHeader(header) {
  MbrBase = cellsStart;
  Divide(cellsStart, split);
}

std::unique_ptr<TGridFileParts::TPart> TGridFileParts::NewPart(long long offset) const {
  std::unique_ptr<TPart> part(new TPart);
  part->MbrBuffer = std::make_unique<TDescriptorBuffer>(MbrFile);
  part->MbrStream = std::make_unique<std::istream>(part->MbrBuffer.get());
  if (offset > 0) part->MbrStream->seekg(offset);
  part->MbrScanner = std::make_unique<TGridScanner>(*part->MbrStream);
  part->MbrScannerStart = offset;
  return part;
}

void TGridFileParts::Divide(long long cellsStart, long long split) {
  const long long remaining = MbrFirst->MbrScanner->RemainingBytes();
  const long long size = remaining < 0 ? -1 : MbrBase + remaining;
  MbrCellsStart = cellsStart;
  if (split == kAutomaticSplit) {
    const bool large = size - cellsStart >= kTwoPartMinBytes && MbrIdentity->regular;
    split =
        large ? cellsStart + static_cast<long long>(static_cast<double>(size - cellsStart) * kFirstPartShare) : size;
  }
  MbrTwoParts = MbrHeader.Cells() > 0 && size >= 0 && split < size;
  MbrSplit = std::max(split, cellsStart);
  MbrFirst->MbrNcols = MbrHeader.ncols;
  MbrFirst->MbrLast = MbrHeader.Cells();
  // The scanner counts its offsets from where it started.
  if (MbrTwoParts) MbrFirst->MbrStop = MbrSplit - MbrBase;
}

TGridFileParts::~TGridFileParts() = default;

std::unique_ptr<TGridFileParts::TPart> TGridFileParts::OpenSecond(
    const std::function<void(unsigned long long)>& onRead) const {
  if (!(TIdentity(MbrFile) == *MbrIdentity)) throw std::string(kChangedWhileRead) + MbrFile.Name();
  std::unique_ptr<TPart> part = NewPart(MbrCellsStart);
  const auto before = static_cast<unsigned long long>(MbrSplit - MbrCellsStart);
  part->MbrScanner->OnRead([onRead, before](unsigned long long bytes) { onRead(bytes > before ? bytes - before : 0); });
  part->MbrNcols = MbrHeader.ncols;
  part->MbrLast = MbrHeader.Cells();
  part->MbrFirst = part->MbrScanner->SkipTokens(MbrSplit - MbrCellsStart, part->MbrLast);
  return part;
}

void TGridFileParts::CheckJoin(long long firstReached, const TPart& second) const {
  if (firstReached != std::min(second.MbrFirst, MbrHeader.Cells()) || !(TIdentity(MbrFile) == *MbrIdentity))
    throw std::string(kChangedWhileRead) + MbrFile.Name();
}
