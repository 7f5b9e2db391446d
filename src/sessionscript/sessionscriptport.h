#pragma once

#include "config/myconfigure.h"
#include "script/scriptport.h"

#include <functional>

class Session;

/**
 * A script's port over the terminal session: the frames it sees are the frames the session fans
 * out (those the receive area shows), and what it sends goes out and is shown like every other
 * send. Opening, closing, the line settings and the modem lines all go through the session.
 *
 * While the link is closed the line settings are held here and used by the next open; changing
 * one while open opens the link again with it, since a serial link takes new settings only on an
 * open. To the script the port stays open meanwhile: what it sends then waits (up to
 * MAX_HELD_BYTES) and goes out once the link is open again, or is dropped if it does not open.
 * Whoever owns the port panel can take the opening over (setOpener()), so that the panel
 * shows what the script opened.
 *
 * GUI thread, as the session.
 */
class SessionScriptPort : public ScriptPort
{
    Q_OBJECT
public:
    using Opener = std::function<void(const PortParams &)>;

    /** params: what an open uses while the link is closed (the port name among them). */
    SessionScriptPort(Session *session, const PortParams &params, QObject *parent = nullptr);

    void setParams(const PortParams &params) { closedParams = params; }
    /** What the modem lines are now (the session does not say); both on until told. */
    void setModemLineState(bool dtr, bool rts)
    {
        dtrOn = dtr;
        rtsOn = rts;
    }
    /** Called for every open the script asks for; by default the session opens at once. */
    void setOpener(Opener opener);

    void open() override;
    void close() override;
    bool isOpen() const override;
    bool send(const QByteArray &bytes) override;

    QString setting(Setting which) const override;
    bool setSetting(Setting which, const QString &value) override;

    bool dtr() const override { return dtrOn; }
    bool setDtr(bool on) override;
    bool rts() const override { return rtsOn; }
    bool setRts(bool on) override;
    /** The session holds the break for its own fixed time; durationMs is not used. */
    bool sendBreak(int durationMs) override;

    /** True when value is a text the worker takes for that setting. */
    static bool isValidSetting(Setting which, const QString &value);

    /** What a script may send while the link opens again with a changed setting. */
    static constexpr int MAX_HELD_BYTES = 1024 * 1024;

private:
    PortParams currentParams() const;
    void reopenEnded(bool opened);

    Session *const session;
    PortParams closedParams;
    Opener opener;
    bool dtrOn;
    bool rtsOn;
    bool reopening = false; // opening again for a changed setting
    QByteArray held;        // sent meanwhile
};
