// Data files: one decimal number per line, one file open at a time, read and
// written through a 512-byte buffer.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "device/scan_number.h"
#include "device/stop.h"

class DataFile {
 public:
  // driveRoot is the host folder that stands for C:\ (the folder the program
  // was started in).
  explicit DataFile(std::filesystem::path driveRoot);
  ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  void openForReading(std::string_view name, const Where& where = Where::current());
  void openForWriting(std::string_view name, const Where& where = Where::current());
  void writeNumber(float v, const Where& where = Where::current());
  void writeInt16(std::int16_t v, const Where& where = Where::current());
  double readNumber(NumberTarget target = NumberTarget::Single,
                    const Where& where = Where::current());
  bool atEndOfFile(const Where& where = Where::current());
  void closeFile(const Where& where = Where::current());

  const std::filesystem::path& driveRoot() const;

 private:
  struct State;
  State* state_;
};
