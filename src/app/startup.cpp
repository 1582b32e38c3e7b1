#include "app/startup.h"

#include "app/aboutbox.h"
#include "app/form1.h"
#include "app/form2.h"
#include "damage/form5.h"
#include "dispersion/form7.h"
#include "emissions/form3.h"
#include "hazard/form6.h"
#include "isolines/form9.h"
#include "risk/form10.h"
#include "risk/form8.h"
#include "summary/form11.h"

void CreateWindows() {
  Form1 = new TForm1;
  Form2 = new TForm2;
  Form3 = new TForm3;
  AboutBox = new TAboutBox;
  Form5 = new TForm5;
  Form6 = new TForm6;
  Form7 = new TForm7;
  Form8 = new TForm8;
  Form9 = new TForm9;
  Form10 = new TForm10;
  Form11 = new TForm11;
}

void DestroyWindows() {
  delete Form11;
  delete Form10;
  delete Form9;
  delete Form8;
  delete Form7;
  delete Form6;
  delete Form5;
  delete AboutBox;
  delete Form3;
  delete Form2;
  delete Form1;
  Form1 = nullptr;
  Form2 = nullptr;
  Form3 = nullptr;
  AboutBox = nullptr;
  Form5 = nullptr;
  Form6 = nullptr;
  Form7 = nullptr;
  Form8 = nullptr;
  Form9 = nullptr;
  Form10 = nullptr;
  Form11 = nullptr;
}
