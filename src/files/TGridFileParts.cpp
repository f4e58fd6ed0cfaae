/*
 * Cuts the cells of a grid file into byte ranges, each read by its own scanner over the one open
 * descriptor, and reads them together. A constructor obtains the header, either by reading it or
 * by taking it as given, and records the file's identity. Divide then fixes the ascending part
 * starts. Open hands each part a scanner placed at its first cell, with MbrStop at the next part's
 * start. ReadAll runs every part through TTaskGroup, and CheckJoin confirms that each part ended
 * at the cell where the next began and that the identity still matches.
 */
#include "TGridFileParts.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "TDescriptorSource.h"
#include "TTaskGroup.h"

namespace {
// The prefix of the std::string thrown both when the file's identity changed and when two parts
// fail to meet; the file's name is appended.
const char* const kChangedWhileRead = "The file changed while it was read: ";

// Thrown into the reading of a part when a part before it has failed.
struct TCancelled {};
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
    // When fstat fails, every field keeps its zero default. The file then counts as not regular
    // and gets no automatic division.
    if (::fstat(file.Descriptor(), &info) != 0) return;
    regular = S_ISREG(info.st_mode);
    device = info.st_dev;
    inode = info.st_ino;
    size = info.st_size;
    modifiedSeconds = info.st_mtim.tv_sec;
    modifiedNanoseconds = info.st_mtim.tv_nsec;
  }

  // The modification time is compared down to nanoseconds along with size, device and inode, so a
  // rewrite that keeps the size still makes the identities differ.
  bool operator==(const TIdentity& other) const {
    return regular == other.regular && device == other.device && inode == other.inode && size == other.size &&
           modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
  }
};

TGridFileParts::TPart::~TPart() = default;

TGridFileParts::TGridFileParts(const TDescriptorSource& file, const TPartition& partition)
    : MbrFile(file), MbrIdentity(std::make_unique<TIdentity>(file)), MbrHeaderReader(NewPart(0)) {
  // The header is read by the first part's own scanner, so its cells follow on in that scanner
  // with no seek. Consumed() is where they start, counted from offset 0, and MbrBase stays 0.
  MbrHeader = MbrHeaderReader->MbrScanner->ReadHeader();
  Divide(MbrHeaderReader->MbrScanner->Consumed(), partition);
}

TGridFileParts::TGridFileParts(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart,
                               const TPartition& partition)
    : MbrFile(file),
      MbrIdentity(std::make_unique<TIdentity>(file)),
      MbrHeaderReader(NewPart(cellsStart)),
      MbrHeader(header) {
  // Here the header reader's scanner starts at the cells, so MbrBase records that offset for
  // Divide to add back when it works out the input's size.
  MbrBase = cellsStart;
  Divide(cellsStart, partition);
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

void TGridFileParts::Divide(long long cellsStart, const TPartition& partition) {
  const long long remaining = MbrHeaderReader->MbrScanner->RemainingBytes();
  // The input's size is MbrBase plus what RemainingBytes reports, or -1 when that report is
  // negative.
  const long long size = remaining < 0 ? -1 : MbrBase + remaining;
  MbrCellsStart = cellsStart;
  MbrHeaderReader->MbrNcols = MbrHeader.ncols;
  // The first part may run to the grid's end; Open sets MbrStop to limit it when more parts
  // follow.
  MbrHeaderReader->MbrLast = MbrHeader.Cells();
  MbrStarts = {cellsStart};
  // An empty grid or an input of unknown size keeps the single part at the cells, and any explicit
  // starts are ignored.
  if (MbrHeader.Cells() == 0 || size < 0) return;
  std::vector<long long> starts = partition.starts;
  if (partition.threads > 0 && MbrIdentity->regular) {
    // Part i starts at s(i) and is L(0) - kSkipCost * s(i) long (from the cells),
    // so s(i + 1) = L(0) + (1 - kSkipCost) * s(i); the parts fill the cells when
    // L(0) = bytes * kSkipCost / (1 - (1 - kSkipCost)^parts).
    const long long bytes = size - cellsStart;
    // Example: 100,000,000 bytes of cells and 2 threads give parts = min(2, max(1, 100000000 /
    // 4194304 = 23)) = 2. With kSkipCost about 0.113, first = 100000000 * 0.113 / (1 - 0.887^2),
    // about 53,000,000, so the second part starts about 53 MB into the cells. Fewer than 2 *
    // kMinPartBytes of cells give one part, and with parts = 1 the loop adds nothing.
    const long long parts = std::min<long long>(partition.threads, std::max(1LL, bytes / kMinPartBytes));
    const double first = static_cast<double>(bytes) * kSkipCost / (1 - std::pow(1 - kSkipCost, parts));
    double start = 0;
    for (long long i = 1; i < parts; ++i) {
      start = first + (1 - kSkipCost) * start;
      starts.push_back(cellsStart + static_cast<long long>(start));
    }
  }
  // Starts at or past the end are dropped, and starts before the cells are moved up to them. Index
  // 0 stays the cells' own start, and only the entries after it are sorted.
  for (long long start : starts)
    if (start < size) MbrStarts.push_back(std::max(start, cellsStart));
  std::sort(MbrStarts.begin() + 1, MbrStarts.end());
}

TGridFileParts::~TGridFileParts() = default;

std::unique_ptr<TGridFileParts::TPart> TGridFileParts::Open(std::size_t index,
                                                            std::function<void(unsigned long long)> onRead) {
  assert(index < MbrStarts.size() && "a part that exists");
  std::unique_ptr<TPart> part;
  if (index == 0) {
    assert(MbrHeaderReader && "the first part is handed out once");
    // Part 0 reuses the header reader, whose scanner already stands at the first cell, so it skips
    // nothing; its byte counts run from that scanner's start.
    part = std::move(MbrHeaderReader);
    if (onRead) part->MbrScanner->OnRead(std::move(onRead));
  } else {
    // Every later part checks the identity first, so a file changed since construction is refused
    // before any counting.
    if (!(TIdentity(MbrFile) == *MbrIdentity)) throw std::string(kChangedWhileRead) + MbrFile.Name();
    part = NewPart(MbrCellsStart);
    part->MbrNcols = MbrHeader.ncols;
    part->MbrLast = MbrHeader.Cells();
    // Progress counts from the part's own start. Example: with cells at 100 and this part at 5000,
    // before = 4900; a reading of 4950 bytes reports 50, and anything up to 4900 reports 0.
    const auto before = static_cast<unsigned long long>(MbrStarts[index] - MbrCellsStart);
    if (onRead)
      part->MbrScanner->OnRead(
          [onRead, before](unsigned long long bytes) { onRead(bytes > before ? bytes - before : 0); });
    // Counting token starts from the cells up to this part's offset gives the index of its first
    // cell. A count that reaches the grid's size is capped there, which leaves the part empty.
    part->MbrFirst = part->MbrScanner->SkipTokens(MbrStarts[index] - MbrCellsStart, part->MbrLast);
  }
  // The scanner counts its offsets from where it started.
  if (index + 1 < MbrStarts.size()) part->MbrStop = MbrStarts[index + 1] - part->MbrScannerStart;
  return part;
}

void TGridFileParts::CheckJoin(long long reached, const TPart& next) const {
  if (reached != std::min(next.MbrFirst, MbrHeader.Cells()) || !(TIdentity(MbrFile) == *MbrIdentity))
    throw std::string(kChangedWhileRead) + MbrFile.Name();
}

void TGridFileParts::ReadAll(const std::function<void(unsigned long long)>& onRead,
                             const std::function<long long(std::size_t, TPart&)>& readPart) {
  const std::size_t count = Parts();
  // The bytes each part has read, which the first part reports as one sum.
  std::unique_ptr<std::atomic<unsigned long long>[]> bytes(new std::atomic<unsigned long long>[count]);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = 0;
  // The first part that failed.
  std::atomic<std::size_t> firstFailed{count};
  std::vector<std::unique_ptr<TPart>> opened(count);
  std::vector<long long> reached(count);
  // Each task writes only its own slot of opened, reached and bytes; the slots are read only after
  // Run returns.
  TTaskGroup::Run(static_cast<unsigned>(count), [&](unsigned index) {
    try {
      std::function<void(unsigned long long)> progress;
      if (index == 0) {
        // Part 0 reports the grand total: its own bytes plus each other part's last stored count,
        // which may lag a little behind.
        progress = [&onRead, &bytes, count](unsigned long long own) {
          if (!onRead) return;
          for (std::size_t i = 1; i < count; ++i) own += bytes[i].load(std::memory_order_relaxed);
          onRead(own);
        };
      } else {
        progress = [&firstFailed, &bytes, index](unsigned long long own) {
          // Once a part earlier than this one has failed, this part's next progress report throws
          // TCancelled, which ends its reading from inside its scanner.
          if (firstFailed.load(std::memory_order_relaxed) < index) throw TCancelled{};
          bytes[index].store(own, std::memory_order_relaxed);
        };
      }
      opened[index] = Open(index, std::move(progress));
      reached[index] = readPart(index, *opened[index]);
    } catch (...) {
      std::size_t failed = firstFailed.load();
      // Lowers firstFailed to this index unless a smaller index is already stored. A miss reloads
      // failed, so the loop ends once this index or a smaller one is in place.
      while (index < failed && !firstFailed.compare_exchange_weak(failed, index)) {
      }
      throw;
    }
  });
  // Each part's returned cell index must equal the next part's first cell; otherwise the token
  // counts disagreed with what the earlier part actually read.
  for (std::size_t i = 0; i + 1 < count; ++i) CheckJoin(reached[i], *opened[i + 1]);
}
