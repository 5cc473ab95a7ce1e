// The default sink of a PulseAudio (or PipeWire) server, reached through a
// private, non-threaded main loop that every operation drives until its
// answer arrives or a short deadline passes, so that a stalled sound server
// can never hang the station.
#include "platform/audio/AudioEndpoint.h"

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// Limit for each wait in RunUntil; a connect or query that takes longer counts as failed.
constexpr auto Deadline = std::chrono::seconds(2);

// Filled by the sink-info callback: done is set by the end-of-list call, found only when an entry
// arrived.
struct SinkFacts {
    bool done = false;
    bool found = false;
    pa_cvolume volume{};
    bool mute = false;
};

struct ServerFacts {
    bool done = false;
    std::string defaultSink;
};

class TPulseAudioEndpoint : public IAudioEndpoint {
public:
    TPulseAudioEndpoint() = default;
    ~TPulseAudioEndpoint() override { Disconnect(); }
    TPulseAudioEndpoint(const TPulseAudioEndpoint &) = delete;
    TPulseAudioEndpoint &operator=(const TPulseAudioEndpoint &) = delete;

    // Succeeds only when a server is reachable and its default sink's facts can be read.
    bool Open() { return Connect() && QuerySink().found; }

    bool SetMute(bool mute) override
    {
        const std::string sink = DefaultSink();
        if (sink.empty())
            return false;
        return Complete(pa_context_set_sink_mute_by_name(
            fContext, sink.c_str(), mute ? 1 : 0, &TPulseAudioEndpoint::OnSuccess, this));
    }

    bool SetMasterVolumeScalar(float level) override
    {
        const SinkFacts sink = QuerySink();
        if (!sink.found)
            return false;
        // Clamps to 0..1, then scales: 0.5 becomes half of PA_VOLUME_NORM, the 100% level, after
        // rounding.
        const double clamped = std::fmin(1.0, std::fmax(0.0, double(level)));
        pa_cvolume volume = sink.volume;
        // Every channel gets the same value; the channel count is kept from the sink.
        pa_cvolume_set(&volume, sink.volume.channels, pa_volume_t(std::lround(clamped * PA_VOLUME_NORM)));
        // fSinkName was set by the DefaultSink call inside QuerySink above.
        return Complete(pa_context_set_sink_volume_by_name(
            fContext, fSinkName.c_str(), &volume, &TPulseAudioEndpoint::OnSuccess, this));
    }

    std::optional<bool> Mute() override
    {
        const SinkFacts sink = QuerySink();
        return sink.found ? std::optional<bool>(sink.mute) : std::nullopt;
    }

    std::optional<float> MasterVolumeScalar() override
    {
        const SinkFacts sink = QuerySink();
        if (!sink.found)
            return std::nullopt;
        // The loudest channel relative to PA_VOLUME_NORM; above 1.0 when the server amplifies past
        // 100%.
        return float(double(pa_cvolume_max(&sink.volume)) / PA_VOLUME_NORM);
    }

private:
    template <typename Done>
    bool RunUntil(Done done)
    {
        // Each pass polls for at most 100 ms (the prepare time-out is in microseconds), so the
        // deadline is checked at least that often. Any main-loop error ends the wait as failed.
        const auto end = Clock::now() + Deadline;
        while (!done()) {
            if (Clock::now() >= end)
                return false;
            if (pa_mainloop_prepare(fLoop, 100'000) < 0 || pa_mainloop_poll(fLoop) < 0 ||
                pa_mainloop_dispatch(fLoop) < 0)
                return false;
        }
        return true;
    }

    bool Connect()
    {
        fLoop = pa_mainloop_new();
        if (!fLoop)
            return false;
        // NOAUTOSPAWN: a missing server is reported, not started.
        fContext = pa_context_new(pa_mainloop_get_api(fLoop), "halvora");
        if (!fContext || pa_context_connect(fContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return false;
        // Its own answer is ignored: Ready decides, which also covers a context that went to a
        // failed state.
        RunUntil([this] {
            const pa_context_state_t state = pa_context_get_state(fContext);
            return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
        });
        return Ready();
    }

    bool Ready() const { return fContext && pa_context_get_state(fContext) == PA_CONTEXT_READY; }

    // The default device may change while the station runs, so it is asked
    // for on every operation.
    std::string DefaultSink()
    {
        // A failed Connect leaves partial handles behind, which the next call's Disconnect frees
        // first.
        if (!Ready()) { // the sound server may have been restarted
            Disconnect();
            if (!Connect())
                return {};
        }
        ServerFacts facts;
        pa_operation *op = pa_context_get_server_info(
            fContext,
            [](pa_context *, const pa_server_info *info, void *data) {
                auto *f = static_cast<ServerFacts *>(data);
                // The server may report no default sink; the name then stays empty and callers
                // fail.
                if (info && info->default_sink_name)
                    f->defaultSink = info->default_sink_name;
                f->done = true;
            },
            &facts);
        if (!Wait(op, [&] { return facts.done; }))
            return {};
        fSinkName = facts.defaultSink;
        return fSinkName;
    }

    SinkFacts QuerySink()
    {
        SinkFacts facts;
        const std::string sink = DefaultSink();
        if (sink.empty())
            return facts;
        pa_operation *op = pa_context_get_sink_info_by_name(
            fContext,
            sink.c_str(),
            [](pa_context *, const pa_sink_info *info, int eol, void *data) {
                auto *f = static_cast<SinkFacts *>(data);
                // The callback runs once per entry and once more with eol set (negative on error),
                // which alone marks the query done.
                if (eol != 0) {
                    f->done = true;
                    return;
                }
                if (info) {
                    f->found = true;
                    f->volume = info->volume;
                    f->mute = info->mute != 0;
                }
            },
            &facts);
        if (!Wait(op, [&] { return facts.done; }))
            facts.found = false;
        return facts;
    }

    template <typename Done>
    bool Wait(pa_operation *op, Done done)
    {
        if (!op)
            return false;
        // On time-out the operation is cancelled, so its callback can no longer write into the
        // caller's stack-local facts after this returns.
        const bool finished = RunUntil(done);
        if (!finished)
            pa_operation_cancel(op);
        pa_operation_unref(op);
        return finished;
    }

    bool Complete(pa_operation *op)
    {
        // Reset before each operation so an earlier answer is not taken for this one.
        fSuccessDone = false;
        fSuccess = false;
        return Wait(op, [this] { return fSuccessDone; }) && fSuccess;
    }

    static void OnSuccess(pa_context *, int success, void *data)
    {
        auto *self = static_cast<TPulseAudioEndpoint *>(data);
        // data is the endpoint itself, passed as userdata by both setters.
        self->fSuccess = success != 0;
        self->fSuccessDone = true;
    }

    void Disconnect()
    {
        // The context is released before the main loop whose API it was made with.
        if (fContext) {
            pa_context_disconnect(fContext);
            pa_context_unref(fContext);
            fContext = nullptr;
        }
        if (fLoop) {
            pa_mainloop_free(fLoop);
            fLoop = nullptr;
        }
    }

    pa_mainloop *fLoop = nullptr;
    pa_context *fContext = nullptr;
    std::string fSinkName;
    bool fSuccessDone = false;
    bool fSuccess = false;
};

} // namespace

std::unique_ptr<IAudioEndpoint> OpenDefaultAudioEndpoint()
{
    auto endpoint = std::make_unique<TPulseAudioEndpoint>();
    // nullptr when there is no server or no default sink.
    if (!endpoint->Open())
        return nullptr;
    return endpoint;
}
