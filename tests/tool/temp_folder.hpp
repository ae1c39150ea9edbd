#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A fresh folder for one test's files, removed with everything in it when the test ends.
struct TempFolder {
  std::filesystem::path path;
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string file(const std::string& name) const { return (path / name).string(); }
  // Every entry of the folder by name, sorted: shows left-over temporaries.
  std::vector<std::string> entries() const;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
