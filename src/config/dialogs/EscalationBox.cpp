/*
 * Builds the escalation group box. It holds five delay spin boxes ranging from 0 to 3600, except
 * the between-levels delay, which starts at 1. It also holds three level check boxes, all in a
 * form layout. Each captioned widget is recorded with its string number so the caller can set its
 * text. SetValues and Values copy between the widgets and TEscalationSettings field by field.
 */
#include "config/dialogs/EscalationBox.h"

#include "config/dialogs/FormConfigurationParts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

using namespace form_configuration;

namespace {
constexpr int kMaxDelay = 3600;
} // namespace

TEscalationBox::TEscalationBox(QWidget *parent)
    : QGroupBox(parent), edHigh(NumberField("edEscalationHigh", 0, kMaxDelay, this)),
      edMedium(NumberField("edEscalationMedium", 0, kMaxDelay, this)),
      edLow(NumberField("edEscalationLow", 0, kMaxDelay, this)),
      edTechnical(NumberField("edEscalationTechnical", 0, kMaxDelay, this)),
      edBetween(NumberField("edEscalationBetween", 1, kMaxDelay, this)),
      chkStation(Named(new QCheckBox(this), "chkEscalationStation")),
      chkWard(Named(new QCheckBox(this), "chkEscalationWard")),
      chkRepeat(Named(new QCheckBox(this), "chkEscalationRepeat"))
{
    setObjectName(QStringLiteral("boxEscalation"));
    // The box's own title is string 363. No text is set here, only the number is recorded.
    fCaptioned.emplace_back(363, this);
    auto *form = new QFormLayout(this);
    auto *delays = new QLabel(this);
    fCaptioned.emplace_back(364, delays);
    form->addRow(delays);
    // The severities' own words: "high", "medium", "low", "technical".
    const std::pair<int, QSpinBox *> severities[] = {{264, edHigh}, {265, edMedium}, {266, edLow}, {267, edTechnical}};
    // Each severity label goes into fCaptioned with its number, beside its spin box.
    for (const auto &[caption, field] : severities) {
        auto *label = new QLabel(this);
        fCaptioned.emplace_back(caption, label);
        form->addRow(label, field);
    }
    auto *between = new QLabel(this);
    fCaptioned.emplace_back(365, between);
    form->addRow(between, edBetween);
    // The check boxes carry their own captions, so each one takes a whole row without a label.
    for (const auto &[caption, box] : {std::pair{366, chkStation}, {367, chkWard}, {368, chkRepeat}}) {
        form->addRow(box);
        fCaptioned.emplace_back(caption, box);
    }
    // The repeat is of the Help-Me.
    connect(chkWard, &QCheckBox::toggled, chkRepeat, &QCheckBox::setEnabled);
}

void TEscalationBox::SetValues(const TEscalationSettings &s)
{
    edHigh->setValue(s.HighDelay);
    edMedium->setValue(s.MediumDelay);
    edLow->setValue(s.LowDelay);
    edTechnical->setValue(s.TechnicalDelay);
    edBetween->setValue(s.LevelDelay);
    chkStation->setChecked(s.LocalLevel);
    chkWard->setChecked(s.WardLevel);
    chkRepeat->setChecked(s.RepeatLevel);
    // setChecked emits toggled only on a change, so the enabled state is also set directly here to
    // cover an unchanged ward level.
    chkRepeat->setEnabled(s.WardLevel);
}

TEscalationSettings TEscalationBox::Values() const
{
    // A disabled repeat box is still read, so RepeatLevel can be true while WardLevel is false.
    TEscalationSettings s;
    s.HighDelay = edHigh->value();
    s.MediumDelay = edMedium->value();
    s.LowDelay = edLow->value();
    s.TechnicalDelay = edTechnical->value();
    s.LevelDelay = edBetween->value();
    s.LocalLevel = chkStation->isChecked();
    s.WardLevel = chkWard->isChecked();
    s.RepeatLevel = chkRepeat->isChecked();
    return s;
}
