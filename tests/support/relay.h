#pragma once

// A TCP relay on 127.0.0.1 (a port the system picks) to a test server's Unix socket, for the tests of a network
// that fails under a workstation: it can stop forwarding, as a switch that hangs does, and it can lose a commit or
// the answer to one. It runs on a thread of its own and stops by itself after two minutes at most.

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

class Relay
{
public:
    enum class Mode {
        Forward,
        // Nothing passes; new connections are taken but left unanswered. Lasts until the workstation gives up a link
        // it held before (it closes its end), or 20 s at most; then every link made before is dropped and new ones
        // are forwarded again.
        Freeze,
        // The next commit reaches the server, its answer is dropped and the link cut.
        LoseCommitAnswer,
        // The next commit is dropped and the link cut before it reaches the server.
        LoseCommit,
    };

    explicit Relay(const QString &serverSocket) : m_serverSocket(serverSocket.toLocal8Bit())
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listener, 16) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("relay: cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    ~Relay()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }

    int port() const { return m_port; }
    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Whether a frozen link was given up by the workstation before the freeze ended by itself.
    bool gaveUp() const { return m_gaveUp; }

private:
    struct Link
    {
        int client = -1;
        int server = -1;
        bool old = false;      // made before the freeze began
        bool swallow = false;  // the server's next answer is dropped and the link cut
    };

    int connectServer() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_serverSocket.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    static void drop(Link &link)
    {
        if (link.client >= 0)
            ::close(link.client);
        if (link.server >= 0)
            ::close(link.server);
        link.client = link.server = -1;
    }

    // Moves what one side sent to the other; false when the link ends.
    bool pass(Link &link, bool fromClient)
    {
        char buffer[65536];
        const ssize_t n = ::read(fromClient ? link.client : link.server, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        const QByteArray data(buffer, int(n));
        if (fromClient && data.contains("COMMIT")) {
            if (m_mode == Mode::LoseCommit) {
                m_mode = Mode::Forward;
                return false;
            }
            if (m_mode == Mode::LoseCommitAnswer) {
                m_mode = Mode::Forward;
                link.swallow = true;
            }
        }
        if (!fromClient && link.swallow)
            return false;
        const int to = fromClient ? link.server : link.client;
        for (ssize_t sent = 0; sent < n;) {
            const ssize_t w = ::write(to, buffer + sent, size_t(n - sent));
            if (w <= 0)
                return false;
            sent += w;
        }
        return true;
    }

    void run()
    {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + std::chrono::minutes(2);
        std::vector<Link> links;
        bool frozen = false;
        Clock::time_point frozenAt;
        while (!m_stop && Clock::now() < end) {
            if (m_mode == Mode::Freeze && !frozen) {
                frozen = true;
                frozenAt = Clock::now();
                for (Link &link : links)
                    link.old = true;
            }
            if (frozen && Clock::now() - frozenAt > std::chrono::seconds(20))
                thaw(links, frozen);
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (const Link &link : links) {
                // While frozen only a hang-up is looked at; nothing is read.
                const short events = frozen ? short(POLLRDHUP) : short(POLLIN);
                fds.push_back({link.client, events, 0});
                fds.push_back({link.server, frozen ? short(0) : events, 0});
            }
            if (::poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            const size_t polled = links.size();
            if (fds[0].revents & POLLIN) {
                Link link;
                link.client = ::accept(m_listener, nullptr, nullptr);
                if (!frozen)
                    link.server = connectServer();
                if (link.client >= 0 && (frozen || link.server >= 0))
                    links.push_back(link);
                else
                    drop(link);
            }
            bool thawNow = false;
            for (size_t i = 0; i < polled; ++i) {
                Link &link = links[i];
                const short clientEvents = fds[1 + 2 * i].revents, serverEvents = fds[2 + 2 * i].revents;
                if (frozen) {
                    if (clientEvents & (POLLRDHUP | POLLHUP | POLLERR)) {
                        if (link.old) {
                            m_gaveUp = true;
                            thawNow = true;
                        }
                        drop(link);
                    }
                    continue;
                }
                if (((clientEvents & (POLLIN | POLLHUP | POLLERR)) && !pass(link, true))
                    || ((serverEvents & (POLLIN | POLLHUP | POLLERR)) && !pass(link, false)))
                    drop(link);
            }
            if (thawNow)
                thaw(links, frozen);
            std::erase_if(links, [](const Link &link) { return link.client < 0; });
        }
        for (Link &link : links)
            drop(link);
    }

    void thaw(std::vector<Link> &links, bool &frozen)
    {
        for (Link &link : links)
            drop(link);
        frozen = false;
        m_mode = Mode::Forward;
    }

    const QByteArray m_serverSocket;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<Mode> m_mode{Mode::Forward};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_gaveUp{false};
    std::thread m_thread;
};
