#pragma once
// Files of the game's assets: where a file named relative to the assets directory really
// is, and reading a file without waiting on something that is not one.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hb::engine {

// The file `relative` names in `assets`, with every symbolic link on the way followed, or
// empty with the reason in `error` ("is not a path inside the assets", "leads outside the
// assets (to ...)"). Clips, and whatever else the scenes name, can only be read from inside
// the assets: a link that leads elsewhere is refused like a path with "..". The file itself
// need not exist; the caller checks what it must be.
std::filesystem::path inside_assets(const std::filesystem::path& assets, const std::filesystem::path& relative,
                                    std::string& error);

// The bytes of a regular file, at most `limit` of them; empty with the reason in `error`
// (the system's, as "No such file or directory", or "Not a regular file").
// A FIFO, a device or a directory is refused at once: opening one for reading could wait
// for a writer that never comes.
std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::string& error,
                                             std::size_t limit = static_cast<std::size_t>(-1));

// Why read_checked_asset refused a file.
enum class AssetRefusal { none, not_plain, outside, missing, not_regular, too_large, unreadable };

struct CheckedAsset {
    std::optional<std::vector<unsigned char>> bytes; // empty when refused
    AssetRefusal refusal = AssetRefusal::none;
    std::string error;       // why, worded as inside_assets and read_regular_file word it
    std::uint64_t size = 0;  // the file's size, also when it was too large to read
    std::filesystem::path real; // where the opened file lies, links followed
};

// The bytes of the regular file `relative` names in `assets`, read as it was checked: the
// name is opened once (links followed, without waiting, nothing read), the open file's own
// place is checked against the assets as inside_assets checks a name, its size against
// `limit` (a larger one is refused before a byte of it is read), and then the bytes are read
// through that same descriptor. A file swapped in by name after the check is never read.
CheckedAsset read_checked_asset(const std::filesystem::path& assets, const std::filesystem::path& relative,
                                std::size_t limit);

// The bytes of the file `relative` names in `assets`, read from the one descriptor that
// was checked: its name passes `inside_assets`, it is opened without waiting (a FIFO is
// refused at once), and the open file must be a regular file inside the assets (a link
// swapped in after the name's check is caught there) of at most `max_bytes`: a larger one
// is refused by its size, unread. Empty with the reason in `error`, worded to follow the
// file's name ("leads outside the assets (to ...)", "cannot be read: Not a regular file",
// "is 1610612736 bytes, more than the 16 MiB <what> may have"). It is read_checked_asset with
// the sounds' and the plans' wording.
std::optional<std::string> read_asset_file(const std::filesystem::path& assets, const std::filesystem::path& relative,
                                           std::size_t max_bytes, const std::string& what, std::string& error);

} // namespace hb::engine
