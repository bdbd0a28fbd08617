// One screen of the game: up to three layouts (the screen itself, its entry
// transition, its exit transition) plus whatever the screen's code adds.
#pragma once

#include "engine/core/String.h"

#include <cstdint>

namespace Tolva {

class GameManager;
class Input;
class SoundManager;
class MusicManager;
class Resources;
class HighScores;
class Settings;
class Layout;

// Layout slots of a screen.
enum LayoutSlot {
    LayoutSlot_Main = 0,
    LayoutSlot_Enter = 1,
    LayoutSlot_Exit = 2,
    LayoutSlot_Count = 3,
};

class GameState {
public:
    // A screen with the id the game gives it (the game manager finds
    // screens by id).
    explicit GameState(uint32_t id);
    virtual ~GameState();
    GameState(const GameState &) = delete;
    GameState &operator=(const GameState &) = delete;

    // Called when the screen becomes current; the manager ignores the answer.
    virtual bool Enter();
    // Called when the screen is left: drops the slot layouts.
    virtual void Leave();
    // Updates the slot layouts with the first finger. Their buttons take a
    // press only once the screen has finished entering and every finger has
    // been off the screen since then (for the calm time, if one is set), and
    // only a press that began after that.
    virtual void Update();
    // Draws the main layout, then each transition that has not finished.
    virtual void Draw();
    // The player asked to go back (Esc on a desktop): the screen takes its own
    // way back, as its back button would, and answers whether it did anything.
    virtual bool OnBack() { return false; }
    // True while all that moves on the screen is slow ambient motion, which
    // looks the same at a lower frame rate; the manager then lets the host
    // leave frames out while nothing is touched.
    virtual bool MovesSlowly() const { return false; }
    // True for a screen on which nothing moves by itself: once its entry and
    // what a touch set off have played out, its picture changes only when it
    // is touched, and the manager tells the host that no new frame is needed.
    virtual bool HoldsStill() const { return false; }

    // Reads a layout file from the resource folder. Slots 0..2 take it over
    // (and mark the slot finished); for a higher slot the caller owns it.
    Layout *LoadLayout(unsigned slot, const char *fileName);
    // Reads the file again into every layout of this screen that was loaded
    // from it, keeping the layout objects, their variables and the animation
    // they play, which starts again; answers how many layouts were read.
    unsigned ReloadLayouts(const char *fileName);
    // Plays the slot layout's "main" animation from the start. Starting the
    // entry slot (even an empty one) begins the screen's entry.
    void StartLayout(unsigned slot);
    // True once the entry transition has played out since the screen's entry began.
    bool HasEntered() const { return m_entered; }
    // True once the buttons take presses (see Update).
    bool TakesPresses() const { return m_armed; }
    // Seconds since the entry ended, or since a finger was last on the
    // screen (or came or went unseen), as the base Update counts them.
    float UntouchedFor() const { return m_untouched; }
    // How long every finger must have stayed off the screen after its entry
    // before its buttons take a press; 0 (the default) asks only that they
    // were all lifted once. A screen that comes up where a player may still be
    // tapping at what was there before sets a longer one: taps that go on in
    // the same rhythm then press nothing.
    void SetCalmTime(float seconds) { m_calmTime = seconds; }
    // True when the slot is empty or its layout has set "finished" and that was
    // seen on an earlier call.
    bool IsFinished(unsigned slot);
    void SetKeepMusic(bool on);
    bool KeepsMusic() const { return (m_flags & kFlagKeepMusic) != 0; }

    uint32_t Id() const { return m_id; }
    float FrameTime() const { return m_frameTime; }
    void SetFrameTime(float seconds) { m_frameTime = seconds; }
    Layout *GetLayout(unsigned slot) const { return slot < LayoutSlot_Count ? m_layouts[slot] : nullptr; }

    GameManager *Manager() const { return m_manager; }
    Input *GetInput() const { return m_input; }
    SoundManager *GetSoundManager() const { return m_soundManager; }
    MusicManager *GetMusicManager() const { return m_musicManager; }
    Resources *GetResources() const { return m_resources; }
    HighScores *GetHighScores() const { return m_highScores; }
    Settings *GetSettings() const { return m_settings; }

protected:
    static constexpr uint32_t kFlagKeepMusic = 1u;

    float m_frameTime = 0.0f;
    Layout *m_layouts[LayoutSlot_Count] = {nullptr, nullptr, nullptr};
    GameManager *m_manager;
    Input *m_input;
    SoundManager *m_soundManager;
    MusicManager *m_musicManager;
    Resources *m_resources;
    HighScores *m_highScores;
    Settings *m_settings;
    // Scratch space for building variable names.
    StringDyn m_text;
    uint32_t m_flags = 0;
    bool m_finished[LayoutSlot_Count] = {true, true, true};

private:
    void DeleteLayouts();

    bool m_entered = false;
    // The buttons take presses: the screen has entered and every finger has
    // stayed lifted for the calm time since.
    bool m_armed = false;
    float m_calmTime = 0.0f;
    float m_calm = 0.0f; // seconds without a finger down since the entry ended
    float m_untouched = 0.0f;
    // The layouts LoadLayout made for slots below kRecordedSlots while the
    // screen is entered, with their file names, for reloading.
    static constexpr unsigned kRecordedSlots = 8;
    Layout *m_loaded[kRecordedSlots] = {};
    StringDyn m_loadedFiles[kRecordedSlots];

    uint32_t m_id;
};

} // namespace Tolva
