// The video module: playing a video file with libav into an SDL2 window, a demux loop that decodes each
// packet, queues the sound as it comes and shows each picture at its time, polling the window's events
// between pictures. It uses the program's platform layer only through the host it is handed.
#include "platform/sdl/video/VideoModule.h"

#include <SDL.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::sdl {

namespace {

constexpr double kLatePictureSeconds = 0.1;

// Everything one playback holds, released in the destructor whatever state it reached.
class Playback {
public:
    explicit Playback(const VideoModuleHost& host) : m_host(host) {}
    ~Playback();

    VideoOutcome Run(const std::string& path, const std::string& title);

private:
    bool OpenDecoder(int streamIndex, AVCodecContext*& context);
    bool OpenWindow(const std::string& title);
    void OpenAudio();
    // Sends one packet (null: flush) to a decoder and handles every frame it gives; false on an error.
    bool Decode(AVCodecContext* context, const AVPacket* packet, bool video);
    void QueueAudio(const AVFrame* frame);
    // Waits for the picture's time, then shows it; false when the playback must end.
    bool ShowPicture(const AVFrame* frame);
    // Handles waiting events; false when the playback must end.
    bool PumpEvents();
    double Now() const { return (SDL_GetTicks() - m_startTicks) / 1000.0; }

    const VideoModuleHost& m_host;
    VideoEnd m_end = VideoEnd::Finished;
    std::string m_detail;
    bool m_sdlVideo = false, m_sdlAudio = false;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    int m_videoStream = -1, m_audioStream = -1;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_AudioDeviceID m_audioDevice = 0;
    int m_audioChannels = 0;
    int m_audioRate = 0;
    std::vector<int16_t> m_audioSamples;
    std::vector<uint8_t> m_picture;
    int m_width = 0, m_height = 0;
    uint32_t m_startTicks = 0;
    double m_lastPictureTime = -1;
};

Playback::~Playback() {
    if (m_audioDevice)
        SDL_CloseAudioDevice(m_audioDevice);
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (m_scaler)
        sws_freeContext(m_scaler);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    if (m_format)
        avformat_close_input(&m_format);
    if (m_sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (m_sdlVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Playback::OpenDecoder(int streamIndex, AVCodecContext*& context) {
    const AVCodecParameters* parameters = m_format->streams[streamIndex]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return false;
    context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, parameters) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    return true;
}

bool Playback::OpenWindow(const std::string& title) {
    if (!m_host.startVideoOnDisplay())
        return false;
    m_sdlVideo = true;
    // Made at the display's bounds, so that it covers the display also where no window manager sizes
    // full-screen windows.
    SDL_Rect bounds{SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, m_width, m_height};
    if (SDL_GetDisplayBounds(0, &bounds) != 0)
        bounds = {SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, m_width, m_height};
    m_window = SDL_CreateWindow(title.c_str(), bounds.x, bounds.y, bounds.w, bounds.h,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
    if (!m_window)
        return false;
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer)
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    if (!m_renderer)
        return false;
    SDL_RenderSetLogicalSize(m_renderer, m_width, m_height);
    m_texture =
        SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    if (!m_texture)
        return false;
    // Shown only now: making the renderer may replace the window underneath.
    SDL_ShowWindow(m_window);
    SDL_RaiseWindow(m_window);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderPresent(m_renderer);
    return true;
}

void Playback::OpenAudio() {
    if (m_audioStream < 0 || !OpenDecoder(m_audioStream, m_audio))
        return;
    m_audioChannels = m_audio->ch_layout.nb_channels;
    m_audioRate = m_audio->sample_rate;
    AVSampleFormat format = m_audio->sample_fmt;
    bool known = format == AV_SAMPLE_FMT_S16 || format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_FLT ||
                 format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_U8;
    if (!known || m_audioChannels < 1 || m_audioChannels > 2 || m_audioRate <= 0 ||
        SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        avcodec_free_context(&m_audio);
        return;
    }
    m_sdlAudio = true;
    SDL_AudioSpec want{};
    want.freq = m_audioRate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(m_audioChannels);
    want.samples = 2048;
    m_audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!m_audioDevice) {
        avcodec_free_context(&m_audio);
        return;
    }
    SDL_PauseAudioDevice(m_audioDevice, 0);
}

void Playback::QueueAudio(const AVFrame* frame) {
    int channels = std::min(frame->ch_layout.nb_channels, m_audioChannels);
    if (channels != m_audioChannels || frame->nb_samples <= 0)
        return;
    size_t count = static_cast<size_t>(frame->nb_samples) * static_cast<size_t>(channels);
    m_audioSamples.resize(count);
    auto format = static_cast<AVSampleFormat>(frame->format);
    for (int i = 0; i < frame->nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            int16_t v = 0;
            switch (format) {
            case AV_SAMPLE_FMT_S16:
                v = reinterpret_cast<const int16_t*>(frame->data[0])[i * channels + c];
                break;
            case AV_SAMPLE_FMT_S16P:
                v = reinterpret_cast<const int16_t*>(frame->data[c])[i];
                break;
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP: {
                float f = format == AV_SAMPLE_FMT_FLT
                              ? reinterpret_cast<const float*>(frame->data[0])[i * channels + c]
                              : reinterpret_cast<const float*>(frame->data[c])[i];
                v = static_cast<int16_t>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
                break;
            }
            case AV_SAMPLE_FMT_U8:
                v = static_cast<int16_t>((frame->data[0][i * channels + c] - 0x80) * 256);
                break;
            default:
                return;
            }
            m_audioSamples[static_cast<size_t>(i) * channels + c] = v;
        }
    }
    SDL_QueueAudio(m_audioDevice, m_audioSamples.data(), static_cast<Uint32>(count * sizeof(int16_t)));
}

bool Playback::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) {
            SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE || key == SDLK_SPACE) {
                m_end = VideoEnd::Skipped;
                return false;
            }
        } else if (event.type == SDL_QUIT ||
                   (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
                    event.window.windowID == SDL_GetWindowID(m_window))) {
            m_detail = "the window was closed";
            return false;
        }
    }
    if (*m_host.stopRequested || m_host.terminationRequested()) {
        m_end = VideoEnd::Stopped;
        return false;
    }
    return true;
}

bool Playback::ShowPicture(const AVFrame* frame) {
    if (frame->width != m_width || frame->height != m_height)
        return true;
    double time = m_lastPictureTime + 0.04;
    int64_t stamp = frame->best_effort_timestamp;
    if (stamp != AV_NOPTS_VALUE)
        time = stamp * av_q2d(m_format->streams[m_videoStream]->time_base);
    m_lastPictureTime = time;
    for (;;) {
        if (!PumpEvents())
            return false;
        double wait = time - Now();
        if (wait <= 0)
            break;
        SDL_Delay(static_cast<Uint32>(std::min(wait * 1000.0, 10.0)) + 1);
    }
    // A picture that comes too late is dropped, so a slow machine keeps the video on time.
    if (Now() - time > kLatePictureSeconds)
        return true;
    m_scaler =
        sws_getCachedContext(m_scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                             m_width, m_height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return true;
    uint8_t* planes[4];
    int pitches[4];
    if (av_image_fill_arrays(planes, pitches, m_picture.data(), AV_PIX_FMT_YUV420P, m_width, m_height, 1) < 0)
        return true;
    sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
    SDL_UpdateYUVTexture(m_texture, nullptr, planes[0], pitches[0], planes[1], pitches[1], planes[2],
                         pitches[2]);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
    return true;
}

bool Playback::Decode(AVCodecContext* context, const AVPacket* packet, bool video) {
    if (avcodec_send_packet(context, packet) < 0) {
        m_detail = "a packet could not be decoded";
        return false;
    }
    for (;;) {
        int result = avcodec_receive_frame(context, m_frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0) {
            m_detail = "a frame could not be decoded";
            return false;
        }
        bool going = true;
        if (video)
            going = ShowPicture(m_frame);
        else
            QueueAudio(m_frame);
        av_frame_unref(m_frame);
        if (!going)
            return false;
    }
}

VideoOutcome Playback::Run(const std::string& path, const std::string& title) {
    int code = avformat_open_input(&m_format, path.c_str(), nullptr, nullptr);
    if (code >= 0)
        code = avformat_find_stream_info(m_format, nullptr);
    if (code >= 0) {
        m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (m_videoStream < 0 || !OpenDecoder(m_videoStream, m_video))
            code = m_videoStream < 0 ? m_videoStream : AVERROR_DECODER_NOT_FOUND;
    }
    if (code >= 0 &&
        (m_video->width <= 0 || m_video->height <= 0 || m_video->width > 8192 || m_video->height > 8192))
        code = AVERROR_INVALIDDATA;
    if (code < 0)
        return {VideoEnd::Failed, code, "the file has no video that can be decoded"};
    m_width = m_video->width;
    m_height = m_video->height;
    m_picture.resize(static_cast<size_t>(av_image_get_buffer_size(AV_PIX_FMT_YUV420P, m_width, m_height, 1)));
    m_frame = av_frame_alloc();
    if (!m_frame || !OpenWindow(title))
        return {VideoEnd::NoWindow, 0, SDL_GetError()};
    m_audioStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, m_videoStream, nullptr, 0);
    OpenAudio();

    AVPacket* packet = av_packet_alloc();
    m_startTicks = SDL_GetTicks();
    bool going = packet != nullptr;
    while (going) {
        if (!PumpEvents())
            break;
        int result = av_read_frame(m_format, packet);
        if (result < 0) {
            if (result != AVERROR_EOF)
                m_detail = "the file could not be read to its end";
            // Whatever the decoders still hold is shown, then the playback ends.
            going = Decode(m_video, nullptr, true);
            if (going && m_audio)
                Decode(m_audio, nullptr, false);
            // Let the sound track play out, as long as it is still sounding.
            while (going && m_audioDevice && SDL_GetQueuedAudioSize(m_audioDevice) > 0 && PumpEvents())
                SDL_Delay(10);
            break;
        }
        if (packet->stream_index == m_videoStream)
            going = Decode(m_video, packet, true);
        else if (m_audio && packet->stream_index == m_audioStream && !Decode(m_audio, packet, false))
            avcodec_free_context(&m_audio);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return {m_end, 0, m_detail};
}

} // namespace

} // namespace platform::sdl

extern "C" __attribute__((visibility("default"))) platform::VideoOutcome
KorvanePlayVideo(const platform::sdl::VideoModuleHost& host, const std::string& path,
                 const std::string& title) {
    platform::sdl::Playback playback(host);
    return playback.Run(path, title);
}
