/*
 * Helpers that the settings pages share. Each page keeps its settings in a single-row table of the
 * app's second database. A page reads that row through a hidden scratch list, or opens it with
 * EditSingleRow and hands the same record set to WriteBack. Its levels pair a slider with a number
 * field that the page keeps in step. Its help tags have the program's title filled in.
 */
#include "windows/main/pages/PageKit.h"

#include "core/App.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/Numbers.h"
#include "windows/Widgets.h"
#include "windows/main/Window1.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>

namespace PageKit {

namespace {
const QString kNoRecord = QStringLiteral("An error has occured: The selected record cannot be found.");
}

QString Flag(const QCheckBox* box) {
    return box->isChecked() ? kOn : kOff;
}

bool LoadSingleRow(ListBox* scratch, const QString& table, const QStringList& columns) {
    // The scratch list is emptied first, so the count below holds only rows of this select.
    // Callers then read row 0, one cell per column in the order given.
    scratch->DeleteAllRows();
    auto records = App().myDB2->SQLSelect(
        QStringLiteral("SELECT %1,theDate,theTime FROM %2").arg(columns.join(u','), table));
    Window1().PopulateListBox(scratch, records.get());
    return scratch->ListCount() != 0;
}

std::unique_ptr<RecordSet> EditSingleRow(const QString& table) {
    auto records = App().myDB2->SQLSelect(QStringLiteral("SELECT * FROM ") + table);
    if (!records) {
        MessageBox::Show(kNoRecord);
        return nullptr;
    }
    // An empty table is not reported; the caller just saves nothing.
    if (records->AtEnd()) return nullptr;
    records->Edit();
    return records;
}

bool WriteBack(RecordSet& records) {
    Database& db = *App().myDB2;
    if (!records.Update()) {
        // Inside File > Save the connection keeps the first failure for the one report at its end.
        if (!db.InTransaction()) App().DisplayDatabaseError2(false);
        return false;
    }
    db.Commit();
    return true;
}

Level MakeLevel(QWidget* page, const char* sliderName, const char* fieldName, int maximum, int pageStep,
                int left, int top) {
    using namespace Widgets;
    QSlider* slider = Named(new QSlider(Qt::Horizontal, page), sliderName);
    slider->setRange(0, maximum);
    slider->setSingleStep(1);
    slider->setPageStep(pageStep);
    // Without tracking, a drag moves the field only once, when the handle is released, because
    // valueChanged fires only then.
    slider->setTracking(false);
    QLineEdit* field = Named(new QLineEdit(page), fieldName);
    field->setAlignment(Qt::AlignCenter);
    RecordLayout(slider, left, top, 200, 25);
    RecordLayout(field, left + 210, top - 5, 30, 22);
    // Digits only, at most three: the field holds a whole number or nothing.
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), field));
    field->setText(QString::number(slider->value()));
    QObject::connect(slider, &QSlider::valueChanged, field,
                     [field](int value) { field->setText(QString::number(value)); });
    // The two handlers do not loop, since setting the slider to the value it already has emits
    // nothing. Text outside the slider's range leaves the slider where it is. For example, 150 on
    // a 0 to 100 slider stays put until ClampLevel rewrites the field to 100, which then moves the
    // slider.
    QObject::connect(field, &QLineEdit::textChanged, slider, [slider](const QString& text) {
        const double value = Val(text);
        if (value >= slider->minimum() && value <= slider->maximum()) slider->setValue(ToInt32(value));
    });
    return {slider, field};
}

void LoadLevel(QSlider* slider, const QString& cell) {
    if (cell.isEmpty()) return;
    // For example, a stored 250 on a 0 to 100 slider gives 100.
    slider->setValue(std::clamp(ToInt32(Val(cell)), slider->minimum(), slider->maximum()));
}

void ClampLevel(QSlider* slider, QLineEdit* field) {
    const QString text = field->text();
    const double value = Val(text);
    // The field's own handler moves the slider with the clamped text, so a run that reads the slider
    // uses the value that the page shows and File > Save stores.
    if (text.isEmpty() || value < 0)
        field->setText(QStringLiteral("0"));
    else if (value > slider->maximum())
        field->setText(QString::number(slider->maximum()));
}

QString HelpTag(const char* text, const QString& title) {
    QString tag = QString::fromUtf8(text);
    // A tag without a placeholder is returned as it is, so QString::arg is never called with
    // nothing to fill.
    return tag.contains(QLatin1String("%1")) ? tag.arg(title) : tag;
}

} // namespace PageKit
