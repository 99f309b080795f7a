#pragma once
// The shared data module of a plug-in: the database object every query of the system runs on
// (alias "Data_Base"), the connect prologue, the translation dispatcher and the component
// library's localizer.
#include "core/TComponent.h"

namespace db { class TDatabase; }
namespace ui { class TcxLocalizer; class TsiLangDispatcher; }

class TDataModule_Library : public core::TComponent {
    NORIX_CLASS(TDataModule_Library, core::TComponent)
public:
    explicit TDataModule_Library(core::TComponent* owner);
    void AfterConstruction() override;

    db::TDatabase* Database1;
    ui::TsiLangDispatcher* siLangDispatcher_Main;
    ui::TcxLocalizer* cxLocalizer;

    // The connect prologue: run by a database object that connected by itself (Database1, or a
    // second connection that repeats it), never when the host's handle is attached.
    void Database1AfterConnect(db::TDatabase& Sender);
    void DataModuleCreate(core::TObject* Sender);
    // Makes `codigo_empresa` the session's current company.
    void SetEmpresa(double codigo_empresa);

    // "traducaodevexpress.ini" in the folder of the host's executable.
    static QString ArquivoTraducao();
};

extern TDataModule_Library* DataModule_Library;
