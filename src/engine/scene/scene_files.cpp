/*
 * Reads the build list and turns the scenes it names into plans ready to build. Opening parses
 * build.yaml and gives an object only when no error was logged. Preparing or checking a scene then
 * looks its name up in that list, reads its file and runs the text through parser, reader, asset
 * checks and resolver, which share one log and fill one plan. Plans that succeed are kept by scene
 * name and handed out again while the file's text stays the same.
 */
#include "engine/scene/scene_files.hpp"

#include <algorithm>
#include <unordered_set>

#include "engine/scene/asset_files.hpp"
#include "engine/scene/scene_asset_checks.hpp"
#include "engine/scene/scene_reader.hpp"
#include "engine/scene/scene_resolver.hpp"
#include "engine/scene/yaml_tree.hpp"
#include "engine/scene/yaml_values.hpp"

namespace hb::engine {

namespace {

// A scene name becomes a file name: keep it to a plain name.
bool plain_scene_name(std::string_view name) {
    // A slash is not in the accepted set and a leading dot is refused, so "a.b" passes while ".."
    // and "../x" fail and no name can point outside the scenes directory. The lambda takes
    // unsigned char because isalnum is undefined for negative values.
    if (name.empty() || name.front() == '.' || name.front() == ' ') return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ' '; });
}

// A file of the scenes, at most max_file_bytes of it: one byte more is read to tell a file of
// just that size from a larger one, which is refused (`what` says which file it is).
std::optional<std::string> read_scene_format_file(const std::filesystem::path& path, const std::string& what,
                                                  std::string& why) {
    auto text = read_regular_file(path, why, SceneFiles::max_file_bytes + 1);
    if (text && text->size() > SceneFiles::max_file_bytes) {
        // The shift turns bytes into whole MiB: a limit of 4194304 reads as "4 MiB", and one that
        // is not a multiple of 1048576 would be rounded down in the message.
        const std::string mib = std::to_string(SceneFiles::max_file_bytes >> 20) + " MiB";
        why = "it is larger than " + mib + "; " + what + " is at most " + mib;
        return std::nullopt;
    }
    return text;
}

// For failures that concern a file as a whole and have no place of their own in it: the error is
// put at the file's start.
std::vector<Diagnostic> one_error(const std::string& file, std::string message) {
    return {Diagnostic{file, 1, 1, std::move(message), true}};
}

} // namespace

SceneFiles::SceneFiles(std::filesystem::path assets, const ClassTable& classes, SceneLoadOptions options,
                       std::vector<std::string> scenes)
    : assets_(std::move(assets)), classes_(classes), options_(std::move(options)), scenes_(std::move(scenes)) {}

// Does not check the name itself; the members that open or report a scene's file first find the
// name in the build list through read_scene_text.
std::filesystem::path SceneFiles::scene_file(std::string_view name) const {
    return assets_ / "scenes" / (std::string(name) + ".yaml");
}

// Diagnostics are added to what the caller already holds, on success too, so their presence alone
// does not mean failure: the null result does.
std::unique_ptr<SceneFiles> SceneFiles::open(const std::filesystem::path& assets, const ClassTable& classes,
                                             SceneLoadOptions options, std::vector<Diagnostic>& diagnostics) {
    std::string file = (assets / "build.yaml").string();
    std::string why;
    auto text = read_scene_format_file(assets / "build.yaml", "the build list", why);
    if (!text) {
        // No file at all is the common case (a wrong --assets): no reason needed.
        std::error_code ec;
        bool missing = !std::filesystem::exists(assets / "build.yaml", ec);
        auto d = one_error(file, "cannot read the build list" + (missing ? std::string() : ": " + why));
        diagnostics.insert(diagnostics.end(), d.begin(), d.end());
        return nullptr;
    }
    DiagnosticLog log(file);
    std::vector<std::string> scenes, tags;
    // Past the first errors the rest are only counted: a list of 200,000 missing scenes is
    // a screenful, not 200,000 lines.
    std::size_t told = 0, untold = 0;
    TextPos first_untold;
    // With a limit of 20 and 25 errors, the first 20 are logged, the place of the 21st is kept and
    // 5 are counted for the closing line. Errors the parser logs itself do not pass through here
    // and are not counted.
    auto error = [&](TextPos pos, std::string message) {
        if (told < max_build_list_errors) {
            ++told;
            log.error(pos, std::move(message));
        } else if (untold++ == 0) {
            first_untold = pos;
        }
    };
    if (auto tree = YamlTree::parse(*text, log)) {
        using Kind = YamlTree::Kind;
        YamlTree::Id root = tree->root();
        // Serves both lists: `scene` picks the size limit and turns on the rules only scenes have
        // (a list that is not empty, plain names, a file for each). A list of the wrong kind or
        // size is refused whole, before its items are looked at.
        auto names = [&](YamlTree::Id list, std::string_view what, std::vector<std::string>& out, bool scene) {
            if (tree->kind(list) != Kind::Sequence) {
                error(tree->pos(list), std::string(what) + ": expected a list of names, found " + describe_node(*tree, list));
                return;
            }
            const std::size_t most = scene ? max_build_scenes : max_tags;
            if (tree->size(list) > most) {
                error(tree->pos(list), std::string(what) + ": " + std::to_string(tree->size(list)) +
                                           " names; a build list names at most " + std::to_string(most) + " " +
                                           std::string(what));
                return;
            }
            if (scene && tree->size(list) == 0) {
                error(tree->pos(list), "scenes: the list is empty; the build list names its scenes, the splash first");
                return;
            }
            // The set holds views, not copies, so the tree's text must outlive it.
            std::unordered_set<std::string_view> seen;
            for (std::uint32_t k = 0; k < tree->size(list); ++k) {
                YamlTree::Id item = tree->item(list, k);
                if (tree->kind(item) != Kind::Scalar || tree->is_null(item)) {
                    error(tree->pos(item), std::string(what) + ": expected a name, found " + describe_node(*tree, item));
                    continue;
                }
                const std::string& name = tree->text(item);
                // A name enters the set before its other checks, so a bad name listed twice gives
                // its own error first and "listed twice" the second time.
                if (!seen.insert(name).second) {
                    error(tree->pos(item), std::string(what) + ": " + in_quotes(name) + " is listed twice");
                    continue;
                }
                if (scene && !plain_scene_name(name)) {
                    error(tree->pos(item), "scene name " + in_quotes(name) +
                                               ": use letters, digits, spaces, '_', '-' and '.' (not first)");
                    continue;
                }
                // A missing file does not skip the item: the name still goes into the list, but
                // the error makes open return null, so that list is never used.
                if (scene) {
                    std::error_code ec;
                    auto status = std::filesystem::status(assets / "scenes" / (name + ".yaml"), ec);
                    if (!std::filesystem::exists(status))
                        error(tree->pos(item), "scene " + in_quotes(name) + " has no file scenes/" + name + ".yaml");
                    else if (!std::filesystem::is_regular_file(status))
                        error(tree->pos(item),
                              "scene " + in_quotes(name) + ": scenes/" + name + ".yaml is not a regular file");
                }
                // An empty scene name has already failed plain_scene_name, so only tags need this
                // test.
                if (!scene && name.empty()) {
                    error(tree->pos(item), "tags: a tag is not empty");
                    continue;
                }
                out.push_back(name);
            }
        };
        // Tells an absent key from a list that was refused: "scenes: []" gives the empty-list
        // error alone, not also "has no scenes".
        bool listed = false;
        if (tree->kind(root) != Kind::Map) {
            error(tree->pos(root), "the build list is a map with scenes: [...] and tags: [...]");
        } else {
            for (std::uint32_t k = 0; k < tree->size(root); ++k) {
                const std::string& key = tree->text(tree->key(root, k));
                if (key == "scenes") {
                    listed = true;
                    names(tree->value(root, k), "scenes", scenes, true);
                } else if (key == "tags") {
                    names(tree->value(root, k), "tags", tags, false);
                } else {
                    error(tree->pos(tree->key(root, k)),
                          "unknown build list key " + in_quotes(key) + did_you_mean(key, {"scenes", "tags"}));
                }
            }
            if (!listed) error(tree->pos(root), "the build list has no scenes");
        }
    }
    // Goes to the log directly, because the helper is past its limit by now and would only count
    // this line too.
    if (untold > 0)
        log.error(first_untold, "and " + std::to_string(untold) + " more " + (untold == 1 ? "error" : "errors") +
                                    " in the build list from here on");
    bool failed = log.errors() > 0;
    auto found = log.take();
    diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    if (failed) return nullptr;
    // What the caller set wins, and tags are not merged: a caller's {a} against a build list's {b,
    // c} leaves {a}.
    if (options.assets_directory.empty()) options.assets_directory = assets;
    if (options.tags.empty()) options.tags = std::move(tags);
    return std::unique_ptr<SceneFiles>(new SceneFiles(assets, classes, std::move(options), std::move(scenes)));
}

// Needs no build list, only the text and the options. The plan is given out only when the whole
// run logged no error; otherwise it is dropped, however far it was filled.
std::unique_ptr<ScenePlan> SceneFiles::read_text(std::string_view file, std::string_view yaml,
                                                 const ClassTable& classes, const SceneLoadOptions& options,
                                                 std::vector<Diagnostic>& diagnostics) {
    DiagnosticLog log{std::string(file)};
    auto plan = std::make_unique<ScenePlan>();
    plan->file = std::string(file);
    if (auto tree = YamlTree::parse(yaml, log)) {
        SceneReader reader(*tree, classes, options, log, *plan);
        // Made anew for each read, so every scene starts with a full model budget and no
        // remembered results.
        SceneAssetChecks assets(options.assets_directory, log);
        if (reader.read_tables()) {
            assets.check_clips(*plan); // the objects may name only the clips that play
            reader.read_objects();
            assets.check_models(*plan);
            reader.warn_unused_templates();
        }
        // Runs even when the tables could not be read, so one pass can report its findings as
        // well; the resolver therefore cannot count on the objects having been read.
        SceneResolver(*plan, classes, log).resolve(reader.length_checks(), reader.expanded_values());
    }
    bool failed = log.errors() > 0;
    auto found = log.take();
    diagnostics.insert(diagnostics.end(), found.begin(), found.end());
    if (failed) return nullptr;
    return plan;
}

// The plan is itself a prepared scene, so it is handed over directly: the caller is its only owner
// and the cache is not involved.
std::unique_ptr<PreparedScene> SceneFiles::prepare_text(std::string_view file, std::string_view yaml,
                                                        const ClassTable& classes, SceneLoadOptions options,
                                                        std::vector<Diagnostic>& diagnostics) {
    return read_text(file, yaml, classes, options, diagnostics);
}

std::optional<std::string> SceneFiles::read_scene_text(std::string_view name,
                                                       std::vector<Diagnostic>& diagnostics) const {
    // Looked up before the disk is touched, so a name that is not listed never becomes a path. The
    // match is exact, case included.
    if (std::find(scenes_.begin(), scenes_.end(), name) == scenes_.end()) {
        auto d = one_error((assets_ / "build.yaml").string(), "scene " + in_quotes(name) + " is not in the build list");
        diagnostics.insert(diagnostics.end(), d.begin(), d.end());
        return std::nullopt;
    }
    std::string why;
    auto text = read_scene_format_file(scene_file(name), "a scene file", why);
    if (!text) {
        auto d = one_error(scene_file(name).string(), "cannot read the scene file: " + why);
        diagnostics.insert(diagnostics.end(), d.begin(), d.end());
    }
    return text;
}

namespace {
// A prepared scene that shares a plan kept by the scene files.
class SharedScene : public PreparedScene {
public:
    explicit SharedScene(std::shared_ptr<const ScenePlan> plan) : plan_(std::move(plan)) {}
    void build(Runtime& rt) override { plan_->build_into(rt); }

private:
    // Shared with the cache: when a changed file makes prepare drop its entry, scenes already
    // handed out keep their plan alive. It is const because several of them may build from the
    // same plan.
    std::shared_ptr<const ScenePlan> plan_;
};
} // namespace

// `error` is written only on failure; last_ holds the diagnostics of the latest call, whichever
// way it ended.
std::unique_ptr<PreparedScene> SceneFiles::prepare(std::string_view name, std::string& error) {
    last_.clear();
    auto text = read_scene_text(name, last_);
    if (!text) {
        error = diagnostics_text(last_);
        return nullptr;
    }
    std::string key(name);
    // The whole text is compared, so any edit to the scene file leads to a new read. Sounds and
    // models are not looked at again on a hit.
    if (auto it = cache_.find(key); it != cache_.end() && it->second.text == *text) {
        ++reused_;
        // Brings back what the first read reported, so a reused scene still shows its warnings.
        last_ = it->second.diagnostics;
        return std::make_unique<SharedScene>(it->second.plan);
    }
    // Dropped before the new read: if the changed text fails, no entry is left and the next call
    // reads it again.
    cache_.erase(key);
    std::shared_ptr<const ScenePlan> plan = read_text(scene_file(name).string(), *text, classes_, options_, last_);
    if (!plan) {
        error = diagnostics_text(last_);
        return nullptr;
    }
    // The text is moved only now that it has been read, and the plan is copied here because the
    // next line moves it away.
    cache_[key] = Cached{std::move(*text), plan, last_};
    return std::make_unique<SharedScene>(std::move(plan));
}

// Goes round the cache and leaves last_ alone: each call reads the file afresh, throws the plan
// away and returns just the diagnostics, errors and warnings alike.
std::vector<Diagnostic> SceneFiles::check(std::string_view name) {
    std::vector<Diagnostic> out;
    if (auto text = read_scene_text(name, out)) read_text(scene_file(name).string(), *text, classes_, options_, out);
    return out;
}

} // namespace hb::engine
