#pragma once
// The manager window opened on one NF-e with a scripted user acting while it is shown, the
// notes its grids leave ticked, and what a preview window it opens shows.
#include "edoc/U_eDoc.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/report/Report.h"
#include "tests/support/ScriptedUser.h"

#include <functional>

namespace edoctest {

// Opens the manager on note `id`; `acao` acts as the user while it is shown.
inline void abreNaNota(test::ScriptedUser& user, int id, const std::function<void(TF_eDoc&)>& acao)
{
    ui::Application->CreateForm(F_eDoc);
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        acao(static_cast<TF_eDoc&>(f));
        return ui::mrCancel;
    });
    F_eDoc->gerenciarNFe(id);
    core::FreeAndNil(F_eDoc);
}

// Notes ticked in the window's selection (key list 1), as its grids leave them.
inline db::TQuery* selecionaNotas(TF_eDoc& e, const QList<int>& ids)
{
    U_NORIX::LimpaClausulaIn(1);
    for (int id : ids)
        U_NORIX::InsereClausulaIn(1, id);
    e.Q_NFeSelecionada->Close();
    e.Q_NFeSelecionada->Open();
    return e.Q_NFeSelecionada;
}

// The report the preview window `previa` shows, and every text of its pages, page after page.
inline rpt::TReport* relatorioDaPrevia(ui::TForm& previa)
{
    return static_cast<TF_Preview&>(previa).ppViewer1->Report();
}

inline QStringList textosDaPrevia(ui::TForm& previa)
{
    QStringList textos;
    for (const rpt::TPreparedPage& p : relatorioDaPrevia(previa)->Pages())
        textos << p.Texts();
    return textos;
}

} // namespace edoctest
