#pragma once
// The dialog a long command shows while it runs: the command's name, a bar, and Cancel.
// Escape and the window's close button cancel too. Cancelling only asks the command to stop:
// the dialog stays, saying so, until the command has put everything back and ended; whoever
// runs the command closes it then (finish()).

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tessary {

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    enum class Cancel { Offered, NotOffered };

    // `title` names the command ("Loop Subdivision"), `label` says what is being done
    // ("Loop Subdivision…"). Without Cancel the dialog is a bar alone, for work that cannot stop.
    CProgressDlg(QWidget* parent, const QString& title, const QString& label, Cancel cancel = Cancel::Offered);

    // How far the command is, 0..1.
    void setFraction(double fraction);
    double fraction() const;
    // Whether the user asked to stop.
    bool cancelAsked() const { return m_bCancelAsked; }
    // The command has ended: the dialog closes for good.
    void finish();

    QPushButton* cancelButton() const { return m_cancelButton; }
    QLabel* label() const { return m_label; }

    // Escape, Cancel and the close button all come here.
    void reject() override;

signals:
    void cancelRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancelButton = nullptr;
    QString m_title;
    bool m_bCancelAsked = false;
    bool m_bFinished = false;
};

}  // namespace tessary
