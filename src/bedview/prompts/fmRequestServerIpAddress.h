#pragma once
// Asks for the server's address when the station has none configured.
#include "bedview/prompts/PromptBase.h"

class QLineEdit;

class TfrmRequestServerIpAddress : public TPromptBase {
    Q_OBJECT
public:
    explicit TfrmRequestServerIpAddress(QWidget *parent = nullptr);

    // Shows the prompt; nothing when it was cancelled, and ending the
    // application is then the caller's (a station must not restart on it).
    static std::optional<QString> Ask(QWidget *parent);

    QString ServerIpAddress() const;
    void SetTranslations() override;

    QLineEdit *ServerIpAddressEdit;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnConfirmClick() override;
};
