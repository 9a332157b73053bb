#include "app/autoplay/Autopilot.hpp"

#include "game/core/Messages.hpp"
#include "game/fire/FireKeeper.hpp"
#include "game/run/InputManager.hpp"
#include "game/run/Positioneer.hpp"
#include "game/run/TutorShow.hpp"
#include "game/track/Coins.hpp"
#include "game/track/Lantern.hpp"
#include "game/track/Spark.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace emberlane {

namespace {

constexpr float kSwipeTravel = 0.15f; // a sixth of the screen: a clear, ordinary flick
constexpr float kFingerY = 0.35f;
// The start control sits in the middle of the screen, above the flame.
constexpr float kStartTapY = 0.5f;
constexpr float kFlameReach = 0.35f;   // half the flame's length along the track, metres
constexpr float kHopSeconds = 0.2f;    // the flame's lane hop
constexpr int kMaxLanes = 8;

// Worth of a lane in a row, as a player weighs it: a gap ends the run, a rock or a nest
// costs fire and throws the flame aside, a lantern of the flame's colour feeds it and
// one of another colour takes a little; coins and sparks are nice to have.
float Worth(const TrackItem& item, const FireKeeper* keeper, bool spedUp) {
    switch (item.kind) {
    case TrackItem::Kind::Gap: return -1000;
    case TrackItem::Kind::Obstacle:
    case TrackItem::Kind::Nest: return keeper && keeper->IsRage() ? -2.0f : -30.0f;
    case TrackItem::Kind::Lantern: {
        const auto* lantern = dynamic_cast<const Lantern*>(item.source.Get());
        if (!lantern || lantern->IsActivated()) return 0;
        return keeper && lantern->GetColor() == keeper->GetColor() ? 10.0f : -6.0f;
    }
    case TrackItem::Kind::Coin: {
        const auto* coin = dynamic_cast<const Coins*>(item.source.Get());
        return coin && !coin->IsActivated() ? 2.0f : 0.0f;
    }
    case TrackItem::Kind::Spark: {
        const auto* spark = dynamic_cast<const Spark*>(item.source.Get());
        if (!spark || spark->IsActivated()) return 0;
        // One spark is a thrill; another on top of it is more speed than anyone can steer.
        return spedUp ? -3.0f : 0.5f;
    }
    case TrackItem::Kind::Tutorial: return 0;
    }
    return 0;
}

struct Row {
    float begin = 0, end = 0;
    std::array<float, kMaxLanes> worth{};
};

// Times as doubles, exactly as the frame clock reads them, so a replay applies each
// event in the frame it was made in; positions as the floats they are.
std::string Number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string Number(float v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// A float field of a component, read through its field declaration: how the autopilot
// sees the finish mini-game's progress (the height of the finish lantern).
class FloatReader final : public ember::FieldVisitor {
public:
    explicit FloatReader(std::string_view name) : name_(name) {}
    std::optional<float> value;
    void Visit(std::string_view name, ember::FieldRef field) override {
        if (name != name_) return;
        if (float* const* f = std::get_if<float*>(&field)) value = **f;
    }

private:
    std::string_view name_;
};

std::optional<float> FinishProgress(const ember::Scene& scene) {
    for (const auto& o : scene.Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components()) {
            if (c->TypeName() != "Finisher") continue;
            FloatReader reader("_currentDecayProgress");
            c->VisitFields(reader);
            return reader.value;
        }
    }
    return std::nullopt;
}

// The mini-game's progress burns down and each tap lifts it; tapping whenever it sinks
// below this keeps it well away from both ends.
constexpr float kFinishTapBelow = 0.45f;

} // namespace

void Autopilot::Listen(ember::Engine& engine) {
    listening_ = true;
    engine.Bus()
        .Receive<GameMessage>()
        .Subscribe([this](const GameMessage& m) {
            if (m.type == GameMessage::Type::FINISH_GAME_START) finishStarted_ = true;
            if (m.type == GameMessage::Type::FINISH_GAME_FINISH) finishDecided_ = true;
        })
        .AddTo(ears_);
}

void Autopilot::PlayFinish(ember::Engine& engine, ember::ManualInput& pointer, double t) {
    const std::optional<float> progress = FinishProgress(engine.ActiveScene());
    if (progress && *progress < kFinishTapBelow && t - lastTap_ >= options_.tapGap) Tap(pointer, t, kFingerY);
}

void Autopilot::Press(ember::ManualInput& pointer, double t, float x, float y) {
    pointer.Press(x, y);
    script_ += Number(t) + " press " + Number(x) + " " + Number(y) + "\n";
}
void Autopilot::Move(ember::ManualInput& pointer, double t, float x, float y) {
    pointer.Move(x, y);
    script_ += Number(t) + " move " + Number(x) + " " + Number(y) + "\n";
}
void Autopilot::Release(ember::ManualInput& pointer, double t) {
    pointer.Release();
    script_ += Number(t) + " release\n";
}

void Autopilot::Tap(ember::ManualInput& pointer, double t, float y) {
    Press(pointer, t, 0.5f, y);
    gesture_ = Gesture::TapPressed;
    lastTap_ = t;
    ++stats_.taps;
}

void Autopilot::Swipe(ember::ManualInput& pointer, double t, int direction) {
    Press(pointer, t, 0.5f, kFingerY);
    gesture_ = Gesture::SwipePressed;
    swipeDirection_ = direction;
    lastSwipe_ = t;
    ++stats_.swipes;
}

void Autopilot::BeforeFrame(ember::Engine& engine, ember::ManualInput& pointer, double t) {
    // A gesture in progress goes on, one pointer event a frame, as a finger moves.
    switch (gesture_) {
    case Gesture::SwipePressed:
        Move(pointer, t, 0.5f + static_cast<float>(swipeDirection_) * kSwipeTravel, kFingerY);
        gesture_ = Gesture::SwipeMoved;
        return;
    case Gesture::SwipeMoved:
    case Gesture::TapPressed:
        Release(pointer, t);
        gesture_ = Gesture::None;
        return;
    case Gesture::None: break;
    }

    if (!listening_) Listen(engine);
    if (finishStarted_) {
        if (!finishDecided_) PlayFinish(engine, pointer, t);
        return;
    }
    ember::Scene& scene = engine.ActiveScene();
    if (mapScene_ != &scene || mapSceneName_ != scene.Name() || !map_) {
        map_ = TrackMap::Read(scene);
        mapScene_ = &scene;
        mapSceneName_ = scene.Name();
    }
    const InputManager* input = scene.FindFirstActive<InputManager>();
    const bool running = input && input->IsRunning();
    if (!running) {
        // Tap to start, and again if nothing happened (a tap that missed the button).
        if (!stats_.started && t >= options_.startDelay && t - lastTap_ >= 1.0) Tap(pointer, t, kStartTapY);
        return;
    }
    stats_.started = true;
    if (!options_.swipes) return;
    // A tutorial prompt on screen: read it, then swipe the way it asks, a reaction
    // time after it appeared.
    const TutorShow* prompt = nullptr;
    for (const TutorShow* tutor : scene.FindAllOfType<TutorShow>())
        if (tutor->IsPrompting()) prompt = tutor;
    if (prompt) {
        if (promptSeen_ < 0) promptSeen_ = t;
        if (t - promptSeen_ >= options_.reaction && t - lastSwipe_ >= options_.swipeGap)
            Swipe(pointer, t, prompt->AsksLeft() ? -1 : 1);
        return;
    }
    promptSeen_ = -1;
    if (!options_.ownSwipes) return;
    int direction = 0;
    if (PlanSwipe(engine, t, &direction)) Swipe(pointer, t, direction);
}

void Autopilot::AfterFrame(ember::Engine& engine) {
    if (!stats_.started) return;
    const FireKeeper* keeper = engine.ActiveScene().FindFirstActive<FireKeeper>();
    if (!keeper) return;
    stats_.lowestFire = std::min(stats_.lowestFire, keeper->Value());
    stats_.highestFire = std::max(stats_.highestFire, keeper->Value());
    if (finishDecided_) return;
    if (keeper->IsRage()) {
        if (!raging_) ++stats_.rages;
        stats_.rageSeconds += engine.Time().deltaTime;
    }
    raging_ = keeper->IsRage();
}

bool Autopilot::PlanSwipe(ember::Engine& engine, double t, int* direction) {
    if (!map_) return false;
    const ember::Scene& scene = engine.ActiveScene();
    const Positioneer* runner = scene.FindFirstActive<Positioneer>();
    if (!runner) return false;
    const FireKeeper* keeper = scene.FindFirstActive<FireKeeper>();
    const int lanes = std::min(map_->LaneCount(), kMaxLanes);
    const int lane = runner->CurrentLineIndex();
    const float flame = map_->FlameDistance();
    const float speed = std::max(map_->RunSpeed(), 0.1f);
    const float horizon = std::max(40.0f, speed * 5.0f);
    if (baseSpeed_ <= 0) baseSpeed_ = speed;
    const bool spedUp = speed > baseSpeed_ * 1.05f;

    // The rows ahead: objects that overlap along the track make one row.
    std::vector<Row> rows;
    for (const TrackItem& item : map_->Items()) {
        if (item.lane < 0 || item.lane >= lanes || item.kind == TrackItem::Kind::Tutorial) continue;
        const float begin = item.at - item.halfDepth - kFlameReach, end = item.at + item.halfDepth + kFlameReach;
        if (end < flame) continue;
        if (begin > flame + horizon) break;
        if (rows.empty() || begin > rows.back().end) rows.push_back(Row{begin, end, {}});
        Row& row = rows.back();
        row.end = std::max(row.end, end);
        row.worth[static_cast<std::size_t>(item.lane)] += Worth(item, keeper, spedUp);
    }
    if (rows.empty()) return false;
    // A row with nothing harmful in it (coins, a lantern of the flame's colour) holds
    // nobody in a lane: its worth goes to the next row that does, so a line of coins
    // does not cut the time to change lanes before that row into slivers.
    {
        std::vector<Row> folded;
        std::array<float, kMaxLanes> pending{};
        bool hasPending = false;
        for (const Row& row : rows) {
            bool harmful = false;
            for (int b = 0; b < lanes; ++b) harmful = harmful || row.worth[static_cast<std::size_t>(b)] < 0;
            if (!harmful) {
                for (int b = 0; b < lanes; ++b) pending[static_cast<std::size_t>(b)] += row.worth[static_cast<std::size_t>(b)];
                hasPending = true;
                continue;
            }
            folded.push_back(row);
            for (int b = 0; b < lanes; ++b) folded.back().worth[static_cast<std::size_t>(b)] += pending[static_cast<std::size_t>(b)];
            pending = {};
            hasPending = false;
        }
        if (hasPending) {
            folded.push_back(rows.back());
            folded.back().worth = pending;
        }
        rows = std::move(folded);
    }

    // Best total worth from each row on, for each lane, looking back to front. A change
    // of k lanes between two rows needs k swipes a swipe gap apart, all made after the
    // flame has left the first row and a reaction time before it reaches the second.
    const double wait = std::max(0.0, lastSwipe_ + options_.swipeGap - t);
    auto fits = [&](int k, double window) { return k == 0 || (window >= 0 && (k - 1) * options_.swipeGap <= window); };
    const std::size_t n = rows.size();
    std::vector<std::array<float, kMaxLanes>> best(n);
    for (std::size_t r = n; r-- > 0;) {
        for (int b = 0; b < lanes; ++b) {
            float next = 0;
            if (r + 1 < n) {
                next = -1e9f;
                const double window = (rows[r + 1].begin - rows[r].end) / speed - options_.reaction;
                for (int c = 0; c < lanes; ++c)
                    if (fits(std::abs(c - b), window)) next = std::max(next, best[r + 1][static_cast<std::size_t>(c)] - 0.5f * static_cast<float>(std::abs(c - b)));
            }
            best[r][static_cast<std::size_t>(b)] = rows[r].worth[static_cast<std::size_t>(b)] + next;
        }
    }
    // Inside a row the flame keeps its lane; before the first one it may move if it
    // still has a reaction time in hand.
    if (flame >= rows[0].begin) return false;
    const double window0 = (rows[0].begin - flame) / speed - options_.reaction - wait;
    int target = lane;
    float bestWorth = best[0][static_cast<std::size_t>(lane)];
    for (int b = 0; b < lanes; ++b) {
        const float w = best[0][static_cast<std::size_t>(b)] - 0.5f * static_cast<float>(std::abs(b - lane));
        if (w > bestWorth + 1e-3f && fits(std::abs(b - lane), window0)) {
            bestWorth = w;
            target = b;
        }
    }
    if (target == lane || wait > 0) return false;
    // Only a swipe away from harm was necessary; one for a lantern or a coin was a choice.
    if (rows[0].worth[static_cast<std::size_t>(lane)] < 0) TrackWindow(lane, target, flame, speed, rows[0].begin, keeper);
    *direction = target > lane ? 1 : -1;
    return true;
}

// The window of a swipe towards `target` for the row beginning at `rowBegin`: it opened
// when the flame left the last harmful object on its own lane or on the lane it moves
// to (or when the row came into sight), and closes when the row is half a hop away.
void Autopilot::TrackWindow(int lane, int target, float flame, float speed, float rowBegin, const FireKeeper* keeper) {
    const int next = lane + (target > lane ? 1 : -1);
    float opened = rowBegin - std::max(40.0f, speed * 5.0f);
    for (const TrackItem& item : map_->Items()) {
        const float end = item.at + item.halfDepth + kFlameReach;
        if (end > flame) break;
        // Only what would have hurt held the flame in its lane; a coin beside it did not.
        if ((item.lane == lane || item.lane == next) && Worth(item, keeper, false) < 0) opened = std::max(opened, end);
    }
    const float window = (rowBegin - opened) / speed - 0.5f * kHopSeconds;
    stats_.tightestWindow = std::min(stats_.tightestWindow, std::max(0.0f, window));
}

} // namespace emberlane
