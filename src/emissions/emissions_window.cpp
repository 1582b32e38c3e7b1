#include "emissions/emissions_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/numbers.h"
#include "emissions/source_catalogue.h"
#include "platform/controls.h"
#include "platform/errors.h"

mirtal::OnDemand<TForm3> Form3;

namespace {

using mirtal::Text;

// Captions are fixed in size and wrap, so a long one takes a second line instead of
// running under its box or past the frame.
QLabel* Caption(QWidget* parent, const QString& name, int left, int top, int width, int height) {
  return mirtal::NewWrappedLabel(parent, name, QString(), {left, top, width, height},
                                 Qt::AlignLeft | Qt::AlignTop);
}

QLineEdit* Box(QWidget* parent, const QString& name, int left, int top) {
  return mirtal::NewEdit(parent, name, QString(), {left, top, 60, 21});
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, int left) {
  QPushButton* button = mirtal::NewButton(parent, name, caption, {left, 400, 145, 25});
  button->setAutoDefault(false);
  return button;
}

// Input labels end short of the boxes at 282; result labels short of the frame's edge.
constexpr int kInputCaptionWidth = 260;
constexpr int kResultCaptionWidth = 225;
// Two lines of the window font, descenders included.
constexpr int kCaptionHeight = 26;

// A row of a frame: its caption and its box, each by name and top.
struct RowPlace {
  const char* caption;
  int captionTop;
  const char* box;
  int boxTop;
};

constexpr RowPlace kInputRows[6] = {{"Label2", 29, "Edit1", 24},   {"Label3", 72, "Edit2", 69},
                                    {"Label4", 112, "Edit3", 112}, {"Label5", 160, "Edit4", 160},
                                    {"Label6", 208, "Edit5", 208}, {"Label7", 256, "Edit6", 256}};
// A result caption stands over its box.
constexpr RowPlace kResultRows[4] = {{"Label8", 24, "Edit7", 48},
                                     {"Label9", 88, "Edit8", 112},
                                     {"Label10", 160, "Edit9", 184},
                                     {"Label11", 224, "Edit10", 248}};

// The rows of a frame, caption then box, with the captions at `captionLeft` and the
// boxes at `boxLeft`.
template <std::size_t N>
void MakeRows(QGroupBox* frame, const RowPlace (&rows)[N], int captionLeft, int captionWidth,
              int boxLeft, std::array<QLabel*, N>& captions, std::array<QLineEdit*, N>& boxes) {
  for (std::size_t k = 0; k < N; ++k) {
    captions[k] = Caption(frame, rows[k].caption, captionLeft, rows[k].captionTop, captionWidth,
                          kCaptionHeight);
    boxes[k] = Box(frame, rows[k].box, boxLeft, rows[k].boxTop);
  }
}

}  // namespace

TForm3::TForm3(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Расчет источников выделения ЗВ"));
  SetBorder(mirtal::Border::Single);
  SetClientSize(629, 430);
  SetCentredOnFirstShow(true);

  GroupBox1 = mirtal::NewGroupBox(this, QStringLiteral("GroupBox1"), QStringLiteral("Источники "),
                                  {8, 8, 609, 57});
  Label1 = Caption(GroupBox1, "Label1", 14, 18, 571, 31);

  GroupBox2 =
      mirtal::NewGroupBox(this, QStringLiteral("GroupBox2"),
                          QStringLiteral("Введите следующие коэффициенты"), {8, 69, 353, 316});
  MakeRows(GroupBox2, kInputRows, 16, kInputCaptionWidth, 282, inputLabels_, inputEdits_);
  Label2 = inputLabels_[0];
  Label3 = inputLabels_[1];
  Label4 = inputLabels_[2];
  Label5 = inputLabels_[3];
  Label6 = inputLabels_[4];
  Label7 = inputLabels_[5];
  Edit1 = inputEdits_[0];
  Edit2 = inputEdits_[1];
  Edit3 = inputEdits_[2];
  Edit4 = inputEdits_[3];
  Edit5 = inputEdits_[4];
  Edit6 = inputEdits_[5];

  GroupBox3 = mirtal::NewGroupBox(this, QStringLiteral("GroupBox3"), QStringLiteral("Результат "),
                                  {376, 69, 241, 316});
  MakeRows(GroupBox3, kResultRows, 8, kResultCaptionWidth, 90, resultLabels_, resultEdits_);
  Label8 = resultLabels_[0];
  Label9 = resultLabels_[1];
  Label10 = resultLabels_[2];
  Label11 = resultLabels_[3];
  Edit7 = resultEdits_[0];
  Edit8 = resultEdits_[1];
  Edit9 = resultEdits_[2];
  Edit10 = resultEdits_[3];

  Button1 = Button(this, "Button1", QStringLiteral("Расчет"), 40);
  Button3 = Button(this, "Button3", QStringLiteral("Следующий источник"), 216);
  Button2 = Button(this, "Button2", QStringLiteral("Выход"), 472);

  QWidget* order[] = {Edit1, Edit2, Edit3,  Edit4,   Edit5,   Edit6,  Edit7,
                      Edit8, Edit9, Edit10, Button1, Button2, Button3};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  mirtal::ConnectHandler(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
  mirtal::ConnectHandler(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
  mirtal::ConnectHandler(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);

  SetInitialState();
}

// Source 1 as the window first shows it, with nothing computed yet.
void TForm3::SetInitialState() {
  Label1->setText(Text(mirtal::kSource1Title));
  for (int k = 0; k < 3; ++k) {
    inputLabels_[k]->setText(Text(mirtal::kSource1Captions[k]));
    inputEdits_[k]->setText(Text(mirtal::kSource1Presets[k]));
    ShowInputRow(k + 1, true);
  }
  for (int k = 3; k < 6; ++k) {
    inputLabels_[k]->setText(QStringLiteral("Label%1").arg(k + 2));
    inputEdits_[k]->setText(QStringLiteral("1"));
    ShowInputRow(k + 1, false);
  }
  Label8->setText(Text(mirtal::kSource1ResultCaptions[0]));
  Label9->setText(Text(mirtal::kSource1ResultCaptions[1]));
  Label10->setText(QStringLiteral("Label10"));
  Label11->setText(QStringLiteral("Label11"));
  for (QLineEdit* edit : resultEdits_) edit->clear();
  ShowResultRow(3, false);
  ShowResultRow(4, false);
  Button1->setEnabled(true);
  Button3->setEnabled(true);

  SourceIndex = 0;
  In1 = In2 = In3 = In4 = In5 = In6 = 0;
  SecondEmission = 0;
  AnnualEmission = 0;
  SecondTotals.Clear();
  AnnualTotals.Clear();
}

void TForm3::ShowInputRow(int row, bool shown) {
  inputLabels_[row - 1]->setVisible(shown);
  inputEdits_[row - 1]->setVisible(shown);
}

void TForm3::ShowResultRow(int row, bool shown) {
  resultLabels_[row - 1]->setVisible(shown);
  resultEdits_[row - 1]->setVisible(shown);
}

void TForm3::FormShow() {
  SourceIndex = 0;
  if (sourceTable_) sourceTable_->Release();
  sourceTable_.emplace(mirtal::SourceTablePath());
  // A pass closed half-way starts again from source 1 with clean totals, so the
  // window never shows one source while computing another; a finished pass stays
  // finished.
  if (!passCompleted_) SetInitialState();
}

void TForm3::ReadInputs() {
  const char sep = mirtal::DecimalSeparator();
  In1 = mirtal::TextToNumber(mirtal::Utf8(Edit1->text()), sep);
  In2 = mirtal::TextToNumber(mirtal::Utf8(Edit2->text()), sep);
  In3 = mirtal::TextToNumber(mirtal::Utf8(Edit3->text()), sep);
  In4 = mirtal::TextToNumber(mirtal::Utf8(Edit4->text()), sep);
  In5 = mirtal::TextToNumber(mirtal::Utf8(Edit5->text()), sep);
  In6 = mirtal::TextToNumber(mirtal::Utf8(Edit6->text()), sep);
}

void TForm3::Button1Click() {
  if (SourceIndex > mirtal::kLastSourceIndex) {
    Button3->setEnabled(true);
    Button1->setEnabled(false);
    return;
  }
  // The source stays calculable until it has been computed in full: a failure
  // below leaves Calculate to retry once the box is corrected.
  Button1->setEnabled(true);
  Button3->setEnabled(false);

  ReadInputs();
  const mirtal::SourceOutcome outcome =
      mirtal::ComputeSource(SourceIndex, {In1, In2, In3, In4, In5, In6},
                            {SecondEmission, AnnualEmission, SecondTotals, AnnualTotals});

  if (SourceIndex == 6) {
    for (int k = 0; k < 4; ++k) resultLabels_[k]->setText(Text(mirtal::kSource7ResultCaptions[k]));
    ShowResultRow(3, true);
    ShowResultRow(4, true);
  }
  const char sep = mirtal::DecimalSeparator();
  for (int k = 0; k < 4; ++k) {
    if (outcome.shown[k])
      resultEdits_[k]->setText(Text(mirtal::NumberText(*outcome.shown[k], sep)));
  }

  const bool last = SourceIndex == mirtal::kLastSourceIndex;
  if (last) {
    // Written before the totals are kept: a refused write leaves the source to be
    // calculated again without counting it twice.
    mirtal::IniFile store(mirtal::ResultsStorePath());
    mirtal::WriteTotals(store, outcome.state.SecondTotals, outcome.state.AnnualTotals, sep);
    store.Release();
  }

  // The source's own share of the totals, kept for the map; neither shown nor stored.
  pass_.Computed(static_cast<int>(SourceIndex) + 1, mirtal::Utf8(Label1->text()),
                 mirtal::SourceSecondEmissions(SourceIndex, {In1, In2, In3, In4, In5, In6}));
  SecondEmission = outcome.state.SecondEmission;
  AnnualEmission = outcome.state.AnnualEmission;
  SecondTotals = outcome.state.SecondTotals;
  AnnualTotals = outcome.state.AnnualTotals;
  Button1->setEnabled(false);
  Button3->setEnabled(!last);
  if (last) passCompleted_ = true;
}

void TForm3::Button3Click() {
  Button1->setEnabled(true);
  Button3->setEnabled(false);
  ++SourceIndex;
  Edit7->setText(QStringLiteral(" "));
  Edit8->setText(QStringLiteral(" "));
  if (SourceIndex >= 1 && SourceIndex <= mirtal::kLastSourceIndex)
    PrepareSource(static_cast<int>(SourceIndex) + 1);
}

void TForm3::PrepareSource(int source) {
  if (!sourceTable_) sourceTable_.emplace(mirtal::SourceTablePath());
  const mirtal::SourceTexts texts = mirtal::ReadSourceTexts(*sourceTable_, source);
  const mirtal::SourceLayout& layout = mirtal::LayoutOfSource(source);

  Label1->setText(Text(texts.title));
  for (int k = 0; k < mirtal::kInputRows; ++k) {
    const bool shown = k < layout.inputRows;
    if (shown) {
      inputLabels_[k]->setText(Text(texts.captions[k]));
      inputEdits_[k]->setText(Text(texts.presets[k]));
    }
    ShowInputRow(k + 1, shown);
  }

  for (std::size_t k = 0; k < layout.resultCaptions.size(); ++k)
    resultLabels_[k]->setText(Text(layout.resultCaptions[k]));
  if (layout.emptyRows3And4) {
    Edit9->clear();
    Edit10->clear();
  }
  ShowResultRow(3, layout.showRows3And4);
  ShowResultRow(4, layout.showRows3And4);
}

void TForm3::Button2Click() { close(); }
