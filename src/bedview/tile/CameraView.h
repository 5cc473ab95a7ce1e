#pragma once
// The camera page of a bed: an embedded browser when the build has one,
// otherwise the address as text and a button that opens it in the system
// browser. Only http and https addresses are shown.

#include <QUrl>
#include <QWidget>

class QLabel;
class QPushButton;
#ifdef HALVORA_WEBENGINE
class QWebEngineView;
#endif

class TCameraView : public QWidget {
    Q_OBJECT

public:
    explicit TCameraView(QWidget *aParent = nullptr);

    // Shows aAddress; anything but an http or https address is logged and
    // leaves the view empty. Returns whether the address was navigated.
    bool Navigate(const QString &aAddress);
    // Navigates the last address again.
    void Reload();
    const QUrl &Address() const { return FAddress; }
    // Title of the page shown, empty without an embedded browser.
    QString Title() const;
    static bool HasBrowser();

Q_SIGNALS:
    void loadFinished(bool aOk);

private:
    QUrl FAddress;
#ifdef HALVORA_WEBENGINE
    QWebEngineView *FBrowser = nullptr;
#else
    QLabel *FAddressLabel = nullptr;
    QPushButton *FOpenButton = nullptr;
#endif
};

// Runs before main (static initialisation): the browser engine's sandbox
// cannot start as root, so it is switched off for that case only.
void PrepareCameraBrowser();
