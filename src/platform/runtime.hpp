#pragma once
// What the game may ask of the runtime besides scene objects: time, scenes, the
// preference store, engine-wide settings, the debug log and the application.
#include <string>
#include <string_view>

namespace hb {

// Time. The runtime pushes it in each frame; game code never reads a clock.
float delta_time();          // scaled duration of the last frame, seconds
float unscaled_delta_time(); // real duration of the last frame, seconds
float time_scale();
// 0 (paused) to 100; a scale outside is kept at the nearest end (the first time, with a
// line in the log), and one that is not a number leaves the scale as it was.
void set_time_scale(float scale);

// Scenes. A load asked for during a frame takes effect at the start of the next frame.
void load_scene(std::string_view name);
void load_scene_at(int build_index);
// The build position of the active scene; -1 when none is loaded.
int active_scene_build_index();
std::string active_scene_name();

// The preference store: integer and string keys, case-sensitive. A key holds one value of
// one type; reading it as the other type gives that type's default.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual int get_int(std::string_view key) = 0; // missing: 0
    virtual void set_int(std::string_view key, int value) = 0;
    virtual std::string get_string(std::string_view key) = 0; // missing: empty
    virtual void set_string(std::string_view key, std::string_view value) = 0;
};
PreferenceStore& prefs();

// Engine-wide settings that the game changes.
struct AudioListener {
    float volume = 1;    // 0 to 1
    bool paused = false; // independent of the volume
};
AudioListener& audio_listener();

// The vehicle package's global steering flags, read by the desktop input.
struct VehicleInputSettings {
    bool steering_wheel = false; // steer with the on-screen steering wheel
    bool tilt = false;           // steer by tilting
};
VehicleInputSettings& vehicle_input_settings();

// The debug log: plain lines, no levels.
void log(std::string_view line);

// The application.
void quit_application();
// Opens an http or https address with the system's opener, without a shell. Anything else
// is refused with a log line. Returns whether the address was handed on.
bool open_url(std::string_view address);

} // namespace hb
