/*
 * Test helpers: parses ASCII grid text through a string stream, builds the header of such a text,
 * makes and removes a scratch directory, reads and writes files as raw bytes, and turns a thrown
 * char string, std::string or TGridFault into text.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TARCGISFileTools.h"

TMapPtr GridFromText(const std::string& text) {
  std::istringstream in(text);
  return TMapPtr(TARCGISFileTools::LoadARCGISFile(in));
}

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place, so the string's own storage is passed as
  // writable.
  std::string pattern = (std::filesystem::temp_directory_path() / "gridtally-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
  MbrPath = pattern;
}

TempDir::~TempDir() {
  // The error_code form of remove_all keeps the destructor from throwing when removal fails.
  std::error_code ignored;
  std::filesystem::remove_all(MbrPath, ignored);
}

std::string GridText(long ncols, long nrows, const std::string& cells) {
  return "ncols " + std::to_string(ncols) + "\nnrows " + std::to_string(nrows) +
         "\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n" + cells;
}

std::string TextOrThrown(const std::function<std::string()>& work) {
  try {
    return work();
  } catch (const char* message) {
    return std::string("thrown: ") + message;
  } catch (const std::string& message) {
    return "thrown: " + message;
  } catch (const TGridFault& fault) {
    return "thrown: " + fault.ReaderMessage();
  }
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  const std::string path = Path(name);
  std::ofstream out(path, std::ios::binary);
  out << content;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
