#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TGridFault.h"
#include "TMap.h"

using TMapPtr = std::unique_ptr<TMap>;

// Defined when the tests are built with AddressSanitizer or ThreadSanitizer, whose
// shadow memory rules out limits on the address space.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GRIDTALLY_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GRIDTALLY_UNDER_SANITIZER 1
#endif
#endif


// Builds a map from the text of an ASCII grid.
TMapPtr GridFromText(const std::string& text);

// The text of a grid of the given size and cells: corner 0 0, cell size 1, no-data
// value -9999.
std::string GridText(long ncols, long nrows, const std::string& cells);

// What `work` returns, or "thrown: " and the text of the string it throws.
std::string TextOrThrown(const std::function<std::string()>& work);

// Runs `expression` and records a failure unless it throws a character string
// (const char*) equal to `text`.
#define EXPECT_THROWS_TEXT(expression, text)                                          \
  do {                                                                                \
    std::string caught_ = "<nothing thrown>";                                         \
    try {                                                                             \
      (void)(expression);                                                             \
    } catch (const char* message_) {                                                  \
      caught_ = message_;                                                             \
    } catch (const std::string& message_) {                                           \
      caught_ = "<std::string> " + message_;                                          \
    } catch (const TGridFault& fault_) {                                              \
      caught_ = fault_.ReaderMessage();                                               \
    } catch (...) {                                                                   \
      caught_ = "<other exception>";                                                  \
    }                                                                                 \
    EXPECT_EQ(caught_, std::string(text)) << "from " #expression;                     \
  } while (0)

// The same for a thrown std::string.
#define EXPECT_THROWS_STRING(expression, text)                                        \
  do {                                                                                \
    std::string caught_ = "<nothing thrown>";                                         \
    try {                                                                             \
      (void)(expression);                                                             \
    } catch (const std::string& message_) {                                           \
      caught_ = message_;                                                             \
    } catch (const char* message_) {                                                  \
      caught_ = std::string("<const char*> ") + message_;                             \
    } catch (...) {                                                                   \
      caught_ = "<other exception>";                                                  \
    }                                                                                 \
    EXPECT_EQ(caught_, std::string(text)) << "from " #expression;                     \
  } while (0)

// A scratch directory removed with its contents when the fixture ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return MbrPath + "/" + name; }
  std::string Write(const std::string& name, const std::string& content) const;

 private:
  std::string MbrPath;
};

// The whole content of a file.
std::string ReadFile(const std::string& path);
