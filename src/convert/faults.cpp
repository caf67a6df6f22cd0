/*
 * Brings exceptions of several kinds down to one kept fault, which a later one replaces only if
 * its rank is strictly higher.
 */
#include "convert/faults.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "device/stop.h"

void refuse(const std::string& text) { throw ConvertError{{"", text}}; }

void failOn(const std::filesystem::path& file, const std::string& text) {
  throw ConvertError{{file.string(), text}};
}

void Faults::note(Rank rank, const std::filesystem::path& file, const std::string& text) {
  if (outranked(rank)) return;
  kept_ = Kept{rank, ConvertError{{file.string(), text}}};
}

// What the exception being handled says.
void Faults::noteThrown(Rank rank, const std::filesystem::path& file) {
  try {
    // Rethrows the exception in flight, so this may be called only while one is being handled, as
    // run does.
    throw;
  } catch (const ConvertError& fault) {
    note(rank, fault.file.empty() ? file : std::filesystem::path(fault.file), fault.text);
  } catch (const ProgramStop& stop) {
    note(rank, file, std::string(errorMessage(stop.code)));
  } catch (const std::system_error& e) {
    note(rank, file, e.code().message());
  } catch (const std::bad_alloc&) {
    note(rank, file, "out of memory");
  } catch (const std::runtime_error& e) {
    note(rank, file, e.what());
  }
}

void Faults::report() const {
  if (kept_) throw kept_->fault;
}
