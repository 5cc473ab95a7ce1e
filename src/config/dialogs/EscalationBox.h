#pragma once
// The [ESCALATION] settings on the alarm page: the delay before the first
// level for each severity, the delay between levels and which levels are on.
#include "config/EscalationSettings.h"

#include <QGroupBox>

#include <utility>
#include <vector>

class QCheckBox;
class QSpinBox;

class TEscalationBox : public QGroupBox {
public:
    explicit TEscalationBox(QWidget *parent = nullptr);

    void SetValues(const TEscalationSettings &aSettings);
    TEscalationSettings Values() const;
    // The elements with the string numbers that caption them.
    const std::vector<std::pair<int, QWidget *>> &Captioned() const { return fCaptioned; }

    QSpinBox *edHigh, *edMedium, *edLow, *edTechnical, *edBetween;
    QCheckBox *chkStation, *chkWard, *chkRepeat;

private:
    std::vector<std::pair<int, QWidget *>> fCaptioned;
};
