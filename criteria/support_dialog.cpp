/*
 * Builds the support dialog from its resource template, holding the product name and version text,
 * which its data exchange passes to and from the two text controls, after the base exchange.
 */
#include "criteria/support_dialog.h"

#include "res/identity.h"
#include "res/resource.h"
#include "res/templates.h"

CSupportDialog::CSupportDialog(framework::CDialog* parent)
    : CDialog(res::SupportInfoTemplate(), parent),
      programName(res::kProductName),
      programVersion(res::VersionText()) {}

void CSupportDialog::DoDataExchange(framework::CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  framework::DDX_Text(pDX, res::IDC_PROGRAM_NAME, programName);
  framework::DDX_Text(pDX, res::IDC_PROGRAM_VERSION, programVersion);
}
