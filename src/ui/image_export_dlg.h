#pragma once
// "Export Image": the size of the picture, in pixels, and for a PNG whether the background is
// transparent. The caller sets the fields (the view's size, the format chosen) and reads
// them back after OK. A side that is not an integer from 1 to m_nMaxSide keeps the dialog
// open with a message and that edit selected.

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tessary {

class CImageExportDlg : public QDialog {
    Q_OBJECT
public:
    int m_nWidth = 640;
    int m_nHeight = 480;
    int m_nMaxSide = 8192;
    // Whether the chosen format can keep an alpha channel; without it the box is disabled
    // and m_bTransparent comes back false.
    bool m_bTransparencyAvailable = true;
    bool m_bTransparent = false;
    // The file being written, shown over the fields.
    std::string m_strFileName;

    explicit CImageExportDlg(QWidget* parent = nullptr);

    // Shows the fields, runs the dialog modally; QDialog::Accepted after a valid OK.
    int DoModal();

    void accept() override;

private:
    QLabel* m_fileLabel;
    QLabel* m_rangeLabel;
    QLineEdit* m_widthEdit;
    QLineEdit* m_heightEdit;
    QCheckBox* m_transparentBox;
};

}  // namespace tessary
