#include "emissions/emissions_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "emissions/source_catalogue.h"
#include "platform/errors.h"
#include "store/numbers.h"

mirtal::OnDemand<TForm3> Form3;

namespace {

QGroupBox* Frame(QWidget* parent, const char* name, const QString& caption, int left, int top,
                 int width, int height) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(left, top, width, height);
  return box;
}

// Captions are fixed in size and wrap, so a long one takes a second line instead of
// running under its box or past the frame.
QLabel* Caption(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(left, top, width, height);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  return label;
}

QLineEdit* Box(QWidget* parent, const char* name, int left, int top) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, 60, 21);
  return edit;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, int left) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, 400, 145, 25);
  button->setAutoDefault(false);
  return button;
}

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// Input labels end short of the boxes at 282; result labels short of the frame's edge.
constexpr int kInputCaptionWidth = 260;
constexpr int kResultCaptionWidth = 225;
// Two lines of the window font, descenders included.
constexpr int kCaptionHeight = 26;

}  // namespace

TForm3::TForm3(QWidget* parent) : mirtal::TForm(parent) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Расчет источников выделения ЗВ"));
  SetBorder(mirtal::Border::Single);
  SetClientSize(629, 430);
  SetCentredOnFirstShow(true);

  GroupBox1 = Frame(this, "GroupBox1", QStringLiteral("Источники "), 8, 8, 609, 57);
  Label1 = Caption(GroupBox1, "Label1", 14, 18, 571, 31);

  GroupBox2 =
      Frame(this, "GroupBox2", QStringLiteral("Введите следующие коэффициенты"), 8, 69, 353, 316);
  const int labelTops[6] = {29, 72, 112, 160, 208, 256};
  const int boxTops[6] = {24, 69, 112, 160, 208, 256};
  const char* labelNames[6] = {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7"};
  const char* editNames[6] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"};
  for (int k = 0; k < 6; ++k) {
    inputLabels_[k] =
        Caption(GroupBox2, labelNames[k], 16, labelTops[k], kInputCaptionWidth, kCaptionHeight);
    inputEdits_[k] = Box(GroupBox2, editNames[k], 282, boxTops[k]);
  }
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

  GroupBox3 = Frame(this, "GroupBox3", QStringLiteral("Результат "), 376, 69, 241, 316);
  const int resultLabelTops[4] = {24, 88, 160, 224};
  const int resultBoxTops[4] = {48, 112, 184, 248};
  const char* resultLabelNames[4] = {"Label8", "Label9", "Label10", "Label11"};
  const char* resultEditNames[4] = {"Edit7", "Edit8", "Edit9", "Edit10"};
  for (int k = 0; k < 4; ++k) {
    resultLabels_[k] = Caption(GroupBox3, resultLabelNames[k], 8, resultLabelTops[k],
                               kResultCaptionWidth, kCaptionHeight);
    resultEdits_[k] = Box(GroupBox3, resultEditNames[k], 90, resultBoxTops[k]);
  }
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
  Label1->setText(QString::fromUtf8(mirtal::kSource1Title));
  for (int k = 0; k < 3; ++k) {
    inputLabels_[k]->setText(QString::fromUtf8(mirtal::kSource1Captions[k]));
    inputEdits_[k]->setText(QString::fromUtf8(mirtal::kSource1Presets[k]));
    ShowInputRow(k + 1, true);
  }
  for (int k = 3; k < 6; ++k) {
    inputLabels_[k]->setText(QStringLiteral("Label%1").arg(k + 2));
    inputEdits_[k]->setText(QStringLiteral("1"));
    ShowInputRow(k + 1, false);
  }
  Label8->setText(QString::fromUtf8(mirtal::kSource1ResultCaptions[0]));
  Label9->setText(QString::fromUtf8(mirtal::kSource1ResultCaptions[1]));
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
  In1 = mirtal::TextToNumber(Edit1->text().toStdString(), sep);
  In2 = mirtal::TextToNumber(Edit2->text().toStdString(), sep);
  In3 = mirtal::TextToNumber(Edit3->text().toStdString(), sep);
  In4 = mirtal::TextToNumber(Edit4->text().toStdString(), sep);
  In5 = mirtal::TextToNumber(Edit5->text().toStdString(), sep);
  In6 = mirtal::TextToNumber(Edit6->text().toStdString(), sep);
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
    for (int k = 0; k < 4; ++k)
      resultLabels_[k]->setText(QString::fromUtf8(mirtal::kSource7ResultCaptions[k]));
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
    resultLabels_[k]->setText(QString::fromUtf8(layout.resultCaptions[k]));
  if (layout.emptyRows3And4) {
    Edit9->clear();
    Edit10->clear();
  }
  ShowResultRow(3, layout.showRows3And4);
  ShowResultRow(4, layout.showRows3And4);
}

void TForm3::Button2Click() { close(); }
