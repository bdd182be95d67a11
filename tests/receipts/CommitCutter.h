#pragma once

#include <QHostAddress>
#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>

/// A relay between the program and the test server that can lose a
/// commit: it passes every connection through, and once asked it cuts the
/// next connection that sends COMMIT, either after passing the COMMIT on
/// (the server stores the transaction, the program never hears so) or
/// before (the server never gets it and rolls back). It answers a
/// request for TLS (or GSS encryption) with "no" itself, so that it can
/// read the statements. Runs on a thread of its own, so that a statement
/// waiting on the relay does not block it.
class CommitCutter : public QThread
{
public:
    enum class Cut
    {
        None,
        AfterCommit,
        BeforeCommit,
    };

    CommitCutter(QString host, int port) : m_host(std::move(host)), m_port(port)
    {
        start();
        m_ready.acquire();
    }
    ~CommitCutter() override
    {
        quit();
        wait();
    }

    /// The port the program connects to instead of the server's.
    int port() const { return m_listening; }
    void cutNextCommit(Cut cut) { m_cut.store(int(cut)); }
    /// How many commits were cut so far.
    int cuts() const { return m_cuts.load(); }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_listening = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, [this, &server] {
            while (QTcpSocket* client = server.nextPendingConnection())
                relay(client);
        });
        m_ready.release();
        exec();
    }

private:
    void relay(QTcpSocket* client)
    {
        auto* upstream = new QTcpSocket;
        upstream->connectToHost(m_host, quint16(m_port));
        if (!upstream->waitForConnected(5000)) {
            client->abort();
            client->deleteLater();
            upstream->deleteLater();
            return;
        }
        QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, upstream] {
            const QByteArray data = client->readAll();
            // Length 8, then the code of SSLRequest (80877103) or
            // GSSENCRequest (80877104).
            if (data == QByteArray::fromHex("0000000804d2162f") || data == QByteArray::fromHex("0000000804d21630")) {
                client->write("N");
                return;
            }
            // libpq sends a commit as a simple query: 'Q', its length, "COMMIT\0".
            const Cut cut = data.contains(QByteArrayLiteral("COMMIT\0")) ? Cut(m_cut.exchange(int(Cut::None)))
                                                                          : Cut::None;
            if (cut == Cut::None) {
                upstream->write(data);
                return;
            }
            ++m_cuts;
            if (cut == Cut::AfterCommit) {
                upstream->setProperty("cut", true);
                upstream->write(data);
                upstream->flush();
                // The server reads the COMMIT before it notices the end.
                QTimer::singleShot(1000, upstream, [upstream] { upstream->disconnectFromHost(); });
            } else {
                upstream->abort();
            }
            client->abort();
        });
        const QPointer<QTcpSocket> downstream(client);
        QObject::connect(upstream, &QTcpSocket::readyRead, upstream, [downstream, upstream] {
            const QByteArray data = upstream->readAll();
            if (downstream && downstream->state() == QAbstractSocket::ConnectedState)
                downstream->write(data);
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        QObject::connect(upstream, &QTcpSocket::disconnected, upstream, &QObject::deleteLater);
        QObject::connect(upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
        QObject::connect(client, &QTcpSocket::disconnected, upstream, [upstream] {
            if (upstream->state() == QAbstractSocket::ConnectedState && !upstream->property("cut").toBool())
                upstream->disconnectFromHost();
        });
    }

    QString m_host;
    int m_port = 0;
    int m_listening = 0;
    QSemaphore m_ready;
    std::atomic<int> m_cut{int(Cut::None)};
    std::atomic<int> m_cuts{0};
};
