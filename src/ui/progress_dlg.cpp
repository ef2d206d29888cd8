#include "ui/progress_dlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {

// The bar's steps: finer than the few hundred reports a command makes.
constexpr int kBarSteps = 1000;

}  // namespace

CProgressDlg::CProgressDlg(QWidget* parent, const QString& title, const QString& label, Cancel cancel)
    : QDialog(parent), m_label(new QLabel(label, this)), m_bar(new QProgressBar(this)), m_title(title) {
    // The tests tell this window from the prompts by its name.
    setObjectName(QStringLiteral("commandProgress"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_bar->setRange(0, kBarSteps);
    m_bar->setValue(0);
    m_bar->setMinimumWidth(320);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    if (cancel == Cancel::Offered) {
        m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
        m_cancelButton->setAutoDefault(false);
        connect(m_cancelButton, &QPushButton::clicked, this, &CProgressDlg::reject);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(m_cancelButton);
        layout->addLayout(buttons);
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CProgressDlg::setFraction(double fraction) {
    const int value = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kBarSteps + 0.5);
    if (value != m_bar->value()) {
        m_bar->setValue(value);
    }
}

double CProgressDlg::fraction() const {
    return static_cast<double>(m_bar->value()) / kBarSteps;
}

void CProgressDlg::reject() {
    if (m_cancelButton == nullptr || m_bCancelAsked || m_bFinished) {
        return;
    }
    m_bCancelAsked = true;
    m_cancelButton->setEnabled(false);
    m_label->setText(QStringLiteral("Stopping %1\u2026").arg(m_title));
    emit cancelRequested();
}

void CProgressDlg::closeEvent(QCloseEvent* event) {
    if (m_bFinished) {
        event->accept();
        return;
    }
    // The command is still running: closing asks it to stop, and the dialog waits for it.
    event->ignore();
    reject();
}

void CProgressDlg::finish() {
    m_bFinished = true;
    done(QDialog::Accepted);
}

}  // namespace tessary
