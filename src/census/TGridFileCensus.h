#pragma once

#include <functional>
#include <string>

#include "TGridFileParts.h"
#include "TMergedCensus.h"
#include "TTaskGroup.h"

class TDescriptorSource;

// Counts the cell values of one grid file. A large regular file is read in parts
// at once (TGridFileParts), each on a thread of its own and into a census of its
// own; the walk merges them. A failure is the one that a reading from start to end
// would meet first.
class TGridFileCensus : public TMergedCensus {
 public:
  using TPartition = TGridFileParts::TPartition;

  // Opens the named file once, reads and checks the whole of it and counts its
  // cells; throws the reader's messages. `onRead`, when given, is called with the
  // number of bytes read so far, from one thread at a time. With one part, its
  // census is sorted on the threads the partition allows.
  explicit TGridFileCensus(const std::string& name, std::function<void(unsigned long long)> onRead = nullptr,
                           const TPartition& partition = TPartition::Automatic(TTaskGroup::HardwareThreads()));
  // The same for a file already open, read from where its input starts through
  // that opening alone.
  explicit TGridFileCensus(const TDescriptorSource& file, std::function<void(unsigned long long)> onRead = nullptr,
                           const TPartition& partition = TPartition::Automatic(TTaskGroup::HardwareThreads()));

  // The same for a file whose header was read by another reader: cells of the
  // header's size start `cellsStart` bytes into the input and are read by `rule`.
  TGridFileCensus(const std::string& name, const TGridHeader& header, long long cellsStart, const TCellRule& rule,
                  std::function<void(unsigned long long)> onRead = nullptr,
                  const TPartition& partition = TPartition::Automatic(TTaskGroup::HardwareThreads()));
  TGridFileCensus(const TDescriptorSource& file, const TGridHeader& header, long long cellsStart, const TCellRule& rule,
                  std::function<void(unsigned long long)> onRead = nullptr,
                  const TPartition& partition = TPartition::Automatic(TTaskGroup::HardwareThreads()));

 private:
  void Count(TGridFileParts& parts, const std::function<void(unsigned long long)>& onRead, unsigned threads);
};
