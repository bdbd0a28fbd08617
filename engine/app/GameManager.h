// The game manager: owns the screens, switches between them through their exit
// transitions, and runs one frame of logic and drawing at a time.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/FrameTimer.h"
#include "engine/app/GameState.h"
#include "engine/core/Hash.h"
#include "engine/core/Input.h"
#include "engine/core/RefCounting.h"
#include "engine/core/String.h"

#include <cstdint>
#include <future>
#include <memory>

namespace Tolva {

struct DecodedPicture;
class Layout;

class GameManager {
public:
    // The single manager, made on the first call together with the services it owns.
    static GameManager *Instance();
    // Ends the manager made by Instance(): its screens, music and sound go first.
    // The next Instance() makes a new one.
    static void DestroyInstance();

    GameManager(const GameManager &) = delete;
    GameManager &operator=(const GameManager &) = delete;

    // Asked before the first Instance(): the manager then opens the sound
    // device only once the first frame has been drawn and the renderer's
    // programs are made, so that the window shows sooner (the first screen
    // plays no sound). Off by default.
    static void DeferAudioStart(bool on);
    // Whether the sound device has been asked for (at once, or after the
    // first frame when deferred); the sound manager then says if it is open.
    bool IsAudioStarted() const { return !m_audioPending; }

    // Content the next screen will ask for, by resource name: while the
    // current screen plays, after the first frame, one entry is loaded per
    // frame (and held) so that the next screen enters without a pause. What
    // was loaded is let go once the next screen has entered; what was not
    // yet loaded is then forgotten. A song is opened in the music manager,
    // where it stays only while the current screen keeps its music.
    void LoadAhead(const char *const *names, unsigned count);
    // While held, the look-ahead list waits (its content is still on its
    // way, as in a browser that downloads it); it goes on where it stopped.
    void HoldAhead(bool held) { m_aheadHeld = held; }
    // The same for every resource a layout file of the content names, in the
    // order the file names them: pictures, fonts, models, sounds and songs.
    // While the list is held the file itself may still be on its way: it is
    // read once the hold ends.
    void LoadAheadLayout(const char *fileName);
    // Names still to be loaded ahead (a picture being decoded, and a layout
    // file still to be read, count as one each).
    unsigned AheadPending() const
    {
        return m_ahead.Count() - m_aheadNext + m_aheadLayouts.Count() + (m_decoding.valid() ? 1u : 0u);
    }
    // With a thread, pictures loaded ahead are decoded on a thread of their
    // own while frames go on; only their upload takes a frame. Without (the
    // default, and where there are no threads) all is done in the frame.
    void SetDecodingThread(bool on) { m_decodingThread = on; }

    // Registers a screen (the manager owns it). The first one registered is
    // the first one shown.
    void AddState(GameState *state);
    // Asks for the screen with this id; the current screen's exit transition
    // plays first. Ignored while a switch is pending or for the current id.
    void RequestState(uint32_t id);
    void Tick();
    void Draw();
    // The least time the host need leave between two frames: 0 for every
    // display frame, kAmbientFrameInterval while the current screen shows only
    // slow ambient motion or holds still, has entered, no switch is pending
    // and no finger touches. Whatever a frame shows depends on the time that
    // passed, not on the number of frames, so fewer frames show the same
    // pictures.
    static constexpr float kAmbientFrameInterval = 1.0f / 15.0f;
    float FrameInterval() const;
    // A screen that holds still counts as still once nothing has touched it
    // for this long after its entry (GameState::UntouchedFor): what a touch
    // sets off has played out by then.
    static constexpr float kStillAfter = 1.0f;
    // False while the picture last drawn is the one a new frame would draw:
    // the current screen holds still (GameState::HoldsStill), no switch is
    // pending, it has been left untouched for kStillAfter, and it was drawn
    // so since; the host then need not draw (nor swap) at all. A resize or
    // reloaded content asks for a new picture.
    bool PictureChanges() const { return !(IsStill() && m_stillShown); }
    void ShowAgain() { m_stillShown = false; }
    // The GL panel's client size and the simulated screen's aspect (width / height).
    void Resize(int width, int height, float aspect);

    bool IsRunning() const { return m_running; }
    void Stop() { m_running = false; }

    GameState *CurrentState() const { return m_current; }
    GameState *PreviousState() const { return m_previous; }
    GameState *NextState() const { return m_next; }
    void SetMaxFrameTime(float seconds) { m_maxFrameTime = seconds; }
    float MaxFrameTime() const { return m_maxFrameTime; }

    // A variable that every layout gets as a screen loads it, set by the host
    // for the content to read: "device" says what the game runs on, so that
    // the texts can speak of a phone or of a shared computer. Setting a name
    // again replaces its text; a few names are kept, further ones are not.
    void SetHostVariable(const char *name, const char *text);
    void ApplyHostVariables(Layout *layout) const;

    Input &GetInput() { return m_input; }
    SoundManager *GetSoundManager() const { return m_soundManager; }
    MusicManager *GetMusicManager() const { return m_musicManager; }
    Resources *GetResources() const { return m_resources; }
    HighScores *GetHighScores() const { return m_highScores; }
    Settings *GetSettings() const { return m_settings; }

private:
    GameManager();
    ~GameManager();

    // Leaves the current screen and enters the pending one.
    void Switch(float dt);
    // The current screen has entered, no switch is pending and no finger is
    // on it or has come or gone unseen by a frame.
    bool IsQuiet() const;
    bool IsStill() const;
    // One piece of the work that waits for spare frames: the deferred sound
    // device, a shader program, or one entry to load ahead.
    void SpareFrameWork();
    // Loads one entry ahead; answers false when it was skipped.
    bool LoadOneAhead(NameHash id);
    // Takes a picture whose decoding has ended into the registry; `wait`
    // waits for it.
    void FinishDecoding(bool wait);

    GameState *m_current = nullptr;
    GameState *m_next = nullptr;
    FrameTimer m_timer;
    Array<GameState *, DeletePolicy_Delete> m_states;
    Resources *m_resources;
    HighScores *m_highScores;
    Settings *m_settings;
    SoundManager *m_soundManager = nullptr;
    MusicManager *m_musicManager = nullptr;
    bool m_running = true;
    GameState *m_previous = nullptr;
    Input m_input;
    float m_maxFrameTime = 1.0f / 60.0f;
    bool m_audioPending = false;
    unsigned m_framesDrawn = 0;
    bool m_stillShown = false; // the last picture drawn was of a still screen
    void AddAhead(NameHash id);


    // Adds the resources a layout file names to the look-ahead list.
    void ListAheadLayout(const char *fileName);

    Array<NameHash> m_ahead;
    // Layout files named while the list was held, read once it is not.
    Array<StringDyn *, DeletePolicy_Delete> m_aheadLayouts;
    unsigned m_aheadNext = 0;
    bool m_aheadHeld = false;
    Array<RefCounting *, DeletePolicy_NoDelete> m_held; // one reference each
    static constexpr unsigned kHostVariables = 4;
    NameHash m_hostNames[kHostVariables] = {};
    StringDyn m_hostTexts[kHostVariables]; // as expressions: "=" and the text
    bool m_decodingThread = false;
    std::future<std::unique_ptr<DecodedPicture> > m_decoding;
};

} // namespace Tolva
