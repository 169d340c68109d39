#pragma once
// Where the game keeps its files on the desktop, by the XDG base directory rules.
#include <filesystem>

namespace hb::engine {

// $XDG_DATA_HOME/haybrook when XDG_DATA_HOME is set to an absolute path; otherwise
// $HOME/.local/share/haybrook (a relative or empty XDG_DATA_HOME is ignored, as the rules
// say). When HOME is unset or relative, the home directory of the account is used; when
// there is none, the result is empty and the store's path must be given explicitly.
std::filesystem::path default_data_directory();
// default_data_directory() / "haybrook.db"; empty when the directory is.
std::filesystem::path default_store_path();

} // namespace hb::engine
