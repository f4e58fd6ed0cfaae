#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "TByteSource.h"

// Hands out a text at most `piece` bytes at a time, as a pipe does.
class TTrickleSource : public TByteSource {
 public:
  TTrickleSource(std::string text, std::size_t piece) : MbrText(std::move(text)), MbrPiece(piece) {}
  std::size_t Read(char* into, std::size_t room) override {
    const std::size_t n = std::min({room, MbrPiece, MbrText.size() - MbrAt});
    MbrText.copy(into, n, MbrAt);
    MbrAt += n;
    return n;
  }

 private:
  std::string MbrText;
  std::size_t MbrPiece;
  std::size_t MbrAt = 0;
};
