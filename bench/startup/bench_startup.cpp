// Start-up: from starting the program until its login window is on the
// screen, beside a minimal Qt dialog program started and watched the same
// way in the same round. Both run on the X display of this process (run it
// under xvfb-run); a window counts as shown when the X server maps it.
//
//   bench_startup <program-folder>
//
// The program is copied beside the folder's Data (a portable installation
// on that database); one untimed start of each warms the file cache and
// lets a first start do its one-time work.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace {

constexpr int Rounds = 3;
constexpr double TargetRatio = 1.3;

/// The X server's notices of windows mapped on the root window.
class MapWatch
{
public:
    bool open()
    {
        int screenNumber = 0;
        m_c = xcb_connect(nullptr, &screenNumber);
        if (!m_c || xcb_connection_has_error(m_c))
            return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        m_name = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
        xcb_flush(m_c);
        return true;
    }
    ~MapWatch()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }

    /// Waits until a window whose title starts with @p prefix is mapped;
    /// true when it was within @p timeoutMs.
    bool waitMapped(const QString& prefix, int timeoutMs)
    {
        QElapsedTimer waited;
        waited.start();
        pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
        while (waited.elapsed() < timeoutMs) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_c)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window =
                    mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                std::free(event);
                if (mapped && title(window).startsWith(prefix))
                    return true;
            }
            if (xcb_connection_has_error(m_c))
                return false;
            poll(&fd, 1, 5);
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    QString title(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, window, m_name, m_utf8, 0, 1024), nullptr);
        QString text;
        if (reply) {
            text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                     xcb_get_property_value_length(reply));
            std::free(reply);
        }
        return text;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_name = XCB_ATOM_NONE;
    xcb_atom_t m_utf8 = XCB_ATOM_NONE;
};

/// Starts @p program and times it until its window titled @p prefix… is
/// mapped; then ends it. Milliseconds, or -1.
double timeToWindow(MapWatch& watch, const QString& program, const QString& prefix)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    process.start(program, {});
    const bool shown = watch.waitMapped(prefix, 30000);
    const double ms = t.nsecsElapsed() / 1e6;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
    }
    return shown ? ms : -1;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_startup <program-folder>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_startup needs an X display: run it under xvfb-run -a\n");
        return 2;
    }
    MapWatch watch;
    if (!watch.open()) {
        std::fprintf(stderr, "cannot connect to the X display %s\n", qPrintable(qEnvironmentVariable("DISPLAY")));
        return 1;
    }
    // A portable installation: the program beside the folder's Data.
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString program = folder + QStringLiteral("/tallyquill");
    QFile::remove(program);
    if (!QFile::copy(QStringLiteral(TQ_EXECUTABLE), program) ||
        !QFile::setPermissions(program, QFile::permissions(QStringLiteral(TQ_EXECUTABLE)))) {
        std::fprintf(stderr, "cannot copy the program into %s\n", qPrintable(folder));
        return 1;
    }
    const QString baseline = QStringLiteral(TQ_MINIMAL_DIALOG);
    const QString login = QStringLiteral("登录");
    // Untimed: the file cache, and the first start's one-time work.
    if (timeToWindow(watch, baseline, QStringLiteral("baseline")) < 0 ||
        timeToWindow(watch, program, login) < 0) {
        std::fprintf(stderr, "a window did not show within 30 s\n");
        return 1;
    }
    std::printf("start-up until the window is shown (X display %s), %d rounds\n",
                qPrintable(qEnvironmentVariable("DISPLAY")), Rounds);
    QList<double> ratios, programMs, baselineMs;
    for (int round = 1; round <= Rounds; ++round) {
        const double base = timeToWindow(watch, baseline, QStringLiteral("baseline"));
        const double ours = timeToWindow(watch, program, login);
        if (base <= 0 || ours <= 0) {
            std::fprintf(stderr, "round %d: a window did not show\n", round);
            return 1;
        }
        baselineMs << base;
        programMs << ours;
        ratios << ours / base;
        std::printf("round %d: login window %7.1f ms   minimal Qt dialog %7.1f ms   ratio %.2f\n", round, ours,
                    base, ours / base);
    }
    std::printf("median:  login window %7.1f ms   minimal Qt dialog %7.1f ms   ratio %.2f   (target <= %.1f)\n",
                median(programMs), median(baselineMs), median(ratios), TargetRatio);
    return 0;
}
