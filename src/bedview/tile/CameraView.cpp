/*
 * Builds the camera widget in one of two forms chosen at compile time. With HALVORA_WEBENGINE it
 * is an embedded web view on a page that drops script dialogs and shows no built-in error page.
 * Otherwise it is a selectable address label with a button that hands the address to the desktop
 * browser. Navigate is the single entry point: it checks an address through IsCameraAddress,
 * stores it in FAddress and drives whichever widgets exist, and Reload and the button both read
 * FAddress back. PrepareCameraBrowser runs before main through Q_CONSTRUCTOR_FUNCTION, because the
 * shared-GL attribute must be set before the application object is created.
 */
#include "bedview/tile/CameraView.h"

#include "bedview/tile/TileDetail.h"
#include "l10n/fmResourceLocalizer.h"
#include "logging/uLogger.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#ifdef HALVORA_WEBENGINE
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#else
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#endif

#include <unistd.h>

namespace {
// Resource text id for the button caption, looked up through TDAResourceLocalizer when the view is
// built.
constexpr int kOpenCameraText = 252;

#ifdef HALVORA_WEBENGINE
// A page that never raises script dialogs: camera pages run unattended.
class TSilentPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // Alerts and console output are dropped, while confirms and prompts answer false, so a page
    // script waiting on a reply sees a cancel instead of a dialog nobody would close.
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}
};
#endif

} // namespace

void PrepareCameraBrowser()
{
#ifdef HALVORA_WEBENGINE
    // The engine's renderer sandbox refuses to run as root; a kiosk station
    // started as root would otherwise show no camera at all.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine shares GL contexts with the widgets; must be set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
}

// Runs before main, so every program that links the tile is prepared.
Q_CONSTRUCTOR_FUNCTION(PrepareCameraBrowser)

bool TCameraView::HasBrowser()
{
#ifdef HALVORA_WEBENGINE
    return true;
#else
    return false;
#endif
}

TCameraView::TCameraView(QWidget *aParent) : QWidget(aParent)
{
    setObjectName(QStringLiteral("BedURLWebBrowser"));
    auto *layout = new QVBoxLayout(this);
    // Zero margins let the browser or the address label fill the tile edge to edge.
    layout->setContentsMargins(0, 0, 0, 0);
#ifdef HALVORA_WEBENGINE
    FBrowser = new QWebEngineView(this);
    // The page is parented to the view, so it is destroyed with it; error pages are switched off
    // so an unreachable camera shows no built-in error text.
    auto *page = new TSilentPage(FBrowser);
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    FBrowser->setPage(page);
    // The view's loadFinished is forwarded as this widget's own signal, so callers never need the
    // engine's types.
    connect(FBrowser, &QWebEngineView::loadFinished, this, &TCameraView::loadFinished);
    layout->addWidget(FBrowser);
#else
    FAddressLabel = new QLabel(this);
    FAddressLabel->setObjectName(QStringLiteral("CameraAddress"));
    FAddressLabel->setStyleSheet(QStringLiteral("color: white;"));
    FAddressLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FAddressLabel->setWordWrap(true);
    FOpenButton = new QPushButton(TDAResourceLocalizer::Text(kOpenCameraText), this);
    FOpenButton->setObjectName(QStringLiteral("CameraOpen"));
    // The button stays disabled until Navigate has accepted an address.
    FOpenButton->setEnabled(false);
    connect(FOpenButton, &QPushButton::clicked, this, [this] {
        // The address is checked again at click time; a failed hand-off to the system browser is
        // only logged, and the button stays enabled.
        if (IsCameraAddress(FAddress) && !QDesktopServices::openUrl(FAddress))
            LogError(QStringLiteral("Camera page cannot be opened: ") + FAddress.toString());
    });
    layout->addWidget(FAddressLabel);
    layout->addWidget(FOpenButton);
    layout->addStretch(1);
#endif
}

bool TCameraView::Navigate(const QString &aAddress)
{
    const QUrl url(aAddress.trimmed(), QUrl::StrictMode);
    if (!IsCameraAddress(url)) {
        // A blank address clears the view silently; only a non-empty refused address is logged.
        if (!aAddress.trimmed().isEmpty())
            LogError(QStringLiteral("Camera address refused (only http and https): ") + aAddress);
        FAddress.clear();
#ifdef HALVORA_WEBENGINE
        // about:blank replaces the previous camera page, so a refused address never leaves an old
        // picture on screen.
        FBrowser->setUrl(QUrl(QStringLiteral("about:blank")));
#else
        FAddressLabel->clear();
        FOpenButton->setEnabled(false);
#endif
        return false;
    }
    // FAddress is set before navigating, so Address() and Reload see the new address at once.
    FAddress = url;
#ifdef HALVORA_WEBENGINE
    FBrowser->setUrl(url);
#else
    FAddressLabel->setText(url.toString());
    FOpenButton->setEnabled(true);
#endif
    return true;
}

void TCameraView::Reload()
{
    // Goes through Navigate instead of a browser reload, so the stored address is checked again;
    // with no address stored it does nothing.
    if (!FAddress.isEmpty())
        Navigate(FAddress.toString());
}

QString TCameraView::Title() const
{
#ifdef HALVORA_WEBENGINE
    return FBrowser->page()->title();
#else
    return {};
#endif
}
