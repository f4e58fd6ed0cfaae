#pragma once

#include <memory>
#include <vector>

// Hands a list of objects built under owners to the caller as raw pointers. The
// list is sized before the first release, so nothing can fail once ownership
// starts to pass: either every object is the caller's or none is.
template <typename T>
std::vector<T*> ReleaseAll(std::vector<std::unique_ptr<T>>& owned) {
  std::vector<T*> released;
  released.reserve(owned.size());
  for (auto& object : owned) released.push_back(object.release());
  return released;
}
