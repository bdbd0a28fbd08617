/*
 * The handler and the polling function share one flag, which is never cleared, so repeated signals
 * change nothing.
 */
#include "host/Signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace SnapmawHost {

namespace {

volatile std::sig_atomic_t g_quit = 0;

void OnQuitSignal(int)
{
    g_quit = 1;
}

} // namespace

void InstallQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are restarted where possible, instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

bool QuitSignalled()
{
    return g_quit != 0;
}

} // namespace SnapmawHost
