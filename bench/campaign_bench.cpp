// The game's own scenes: loading and setting up "Level1" for each level, and the whole
// autopilot campaign headless (how many times faster than real time it runs).
#include <benchmark/benchmark.h>

#include <sstream>

#include "bot/campaign.hpp"
#include "game_session.hpp"
#include "state/keys.hpp"

namespace {

std::unique_ptr<GameSession> started_session() {
    SessionOptions o;
    o.assets = HB_ASSETS;
    o.memory_prefs = true;
    std::ostringstream err;
    auto s = GameSession::read_scenes(o, err);
    if (!s || !s->start(err)) return nullptr;
    return s;
}

// Loading "Level1" and its first frame, where the level controller sets the level up.
void BM_LoadAndSetUpLevel(benchmark::State& state) {
    auto session = started_session();
    if (!session) {
        state.SkipWithError("the game's scenes did not load");
        return;
    }
    hb::engine::Runtime& rt = session->runtime();
    int level = static_cast<int>(state.range(0));
    std::string error;
    for (auto _ : state) {
        rt.services().prefs->set_int(key::LevelNumber, level);
        if (!rt.load_now("Level1", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        rt.frame(hb::engine::Runtime::fixed_step);
    }
}
BENCHMARK(BM_LoadAndSetUpLevel)->DenseRange(1, 15)->Unit(benchmark::kMillisecond);

// The campaign from the splash through all fifteen levels; reports game seconds played
// per wall second.
void BM_Campaign(benchmark::State& state) {
    double game = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = started_session();
        std::string error;
        auto plan = hb::bot::load_campaign(std::string(HB_ASSETS) + "/plans/campaign.yaml", error);
        if (!session || !plan) {
            state.SkipWithError("no campaign");
            return;
        }
        hb::engine::Runtime& rt = session->runtime();
        rt.load_now(session->scenes().build_list().front(), error);
        state.ResumeTiming();
        hb::bot::Campaign campaign(rt, std::move(*plan), 1, 15);
        auto results = campaign.run(nullptr);
        game += rt.clock().game_time;
        if (results.size() != 15 || !results.back().complete) state.SkipWithError("the campaign did not finish");
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(game, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Campaign)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
