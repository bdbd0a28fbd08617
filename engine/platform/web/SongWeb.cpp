// Music in the browser build: each song is an <audio> element of the page,
// streaming the song's own file where the page serves it so
// (Module.snapmawStreamedUrl), else playing the file from memory, and
// looping at its end. Browsers let
// sound start only after the player has touched the page, so a song asked
// to play before that starts at the first touch; a song the browser cannot
// play, or a page without audio, stays silent. While the page is hidden
// every song is paused, and resumed when it shows again.
// A streamed song downloads nothing until it plays, and while the page holds
// streams back (Module.snapmawStreamsHeld, as it loads what the game needs
// first) it waits: the page lets it go with the window event
// "snapmawstreams", and the song starts then if it may.
#include "engine/audio/Song.h"
#include "engine/audio/SongPlayer.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, snapmaw_song_open, (const char *path, int loop), {
    var songs = Module.snapmawSongs;
    if (!songs) {
        songs = Module.snapmawSongs = { next: 1, all: {} };
        songs.start = function(song) {
            if (!song.wanted || document.hidden) return;
            if (song.streamed && Module.snapmawStreamsHeld && Module.snapmawStreamsHeld()) return;
            song.audio.play().catch(function() {});
        };
        var wake = function() {
            for (var id in songs.all) songs.start(songs.all[id]);
        };
        ["pointerdown", "touchend", "mousedown", "keydown"].forEach(function(name) {
            window.addEventListener(name, wake, true);
        });
        window.addEventListener("snapmawstreams", wake);
        document.addEventListener("visibilitychange", function() {
            if (document.hidden) {
                for (var id in songs.all) songs.all[id].audio.pause();
            } else {
                wake();
            }
        });
    }
    if (typeof Audio === "undefined") return 0;
    var name = UTF8ToString(path);
    var streamed = Module.snapmawStreamedUrl ? Module.snapmawStreamedUrl(name) : null;
    var bytes;
    if (!streamed) {
        try {
            bytes = FS.readFile(name);
        } catch (e) {
            return 0;
        }
    }
    var dot = name.lastIndexOf(".");
    var type = { ogg: "audio/ogg", oga: "audio/ogg", wav: "audio/wav", mp3: "audio/mpeg" }[
        name.substring(dot + 1).toLowerCase()] || "application/octet-stream";
    var audio = new Audio();
    if (!audio.canPlayType(type)) return 0;
    var url = streamed || URL.createObjectURL(new Blob([bytes], { type: type }));
    audio.loop = loop != 0;
    // A streamed song downloads once it plays, not while the game loads.
    audio.preload = streamed ? "none" : "auto";
    audio.src = url;
    var id = songs.next++;
    songs.all[id] = { audio: audio, url: url, wanted: false, streamed: Boolean(streamed) };
    return id;
});

EM_JS(void, snapmaw_song_close, (int id), {
    var song = Module.snapmawSongs && Module.snapmawSongs.all[id];
    if (!song) return;
    song.audio.pause();
    song.audio.removeAttribute("src");
    if (song.url.indexOf("blob:") === 0) URL.revokeObjectURL(song.url);
    delete Module.snapmawSongs.all[id];
});

EM_JS(void, snapmaw_song_volume, (int id, double gain), {
    var song = Module.snapmawSongs && Module.snapmawSongs.all[id];
    if (song) song.audio.volume = Math.min(1, Math.max(0, gain));
});

EM_JS(void, snapmaw_song_play, (int id), {
    var song = Module.snapmawSongs && Module.snapmawSongs.all[id];
    if (!song) return;
    song.wanted = true;
    // Refused until the first touch, which then starts it.
    Module.snapmawSongs.start(song);
});

EM_JS(double, snapmaw_song_gain, (int id), {
    var song = Module.snapmawSongs && Module.snapmawSongs.all[id];
    return song ? song.audio.volume : 0;
});
// clang-format on

namespace Tolva {

namespace {

// The element loops by itself and reports nothing the game waits for.
class PagePlayer final : public SongPlayer {
public:
    explicit PagePlayer(int element) : m_element(element) {}
    ~PagePlayer() override { snapmaw_song_close(m_element); }

    void SetGain(double gain) override { snapmaw_song_volume(m_element, gain); }
    double Gain() const override { return snapmaw_song_gain(m_element); }
    void Play() override { snapmaw_song_play(m_element); }
    unsigned Poll() override { return 0; }

private:
    int m_element;
};

} // namespace

void UseSongAudioSink(const char *)
{
    // Songs always play on the page.
}

std::unique_ptr<SongPlayer> OpenSongPlayer(const char *path, bool loop)
{
    const int element = snapmaw_song_open(path, loop ? 1 : 0);
    if (element == 0) {
        return nullptr;
    }
    return std::unique_ptr<SongPlayer>(new PagePlayer(element));
}

} // namespace Tolva
