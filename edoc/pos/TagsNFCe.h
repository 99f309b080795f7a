#pragma once
// The point of sale's coupon (NORIX_PDV.CUPOM) as the outside document manager takes it: the
// flat tag text (TX2) of a consumer invoice (NFC-e, model 65), or of an NF-e built from the same
// coupon, from "INCLUIR" to "SALVAR" and the change line after it. Its queries run on the point
// of sale's own connection, the intermediary's on the shared one ("Data_Base"); `TagsNFCe` keeps
// them prepared, so one builder serves many coupons.
#include "edoc/pos/TiposNFCe.h"
#include "core/TComponent.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace db {
class TDatabase;
class TDataSet;
class TQuery;
} // namespace db

namespace edoc {

// The point-of-sale parameters of the coupon's company that shape its text.
struct ParametrosNFCe {
    QString VERSAO_XML_NFCE;   // layout of the NFC-e ("4.00")
    QString VERSAO_XML;        // layout of the NF-e
    QString FORMA_IMPRESSAO;   // "E": the manager prints the coupon itself
    QString NFCE_IMPRESSORA;   // on that printer
};

struct ContextoTagsNFCe {
    ParametrosNFCe parametros;
    QString ambiente;   // the environment text ("Homologação", "Produção"); empty: "P"
    std::function<void(const QString&)> alerta;   // a refusal the user must read (red) before the send stops
};

class TagsNFCe {
public:
    // `pdv`: the point of sale's connection; nullptr: the shared one.
    explicit TagsNFCe(db::TDatabase* pdv = nullptr);
    ~TagsNFCe();
    TagsNFCe(const TagsNFCe&) = delete;
    TagsNFCe& operator=(const TagsNFCe&) = delete;

    // A new tag list of the coupon `nfce.id_NFCe` for `nfce.TipoEnvio` into `nfce.NFCe`. A payment
    // means not yet valid raises the silent abort after `contexto.alerta`; database errors raise.
    void gerarTagsNFCe(TNFCe& nfce, const ContextoTagsNFCe& contexto);

    // The sections, appended to `lista`.
    void gerarItensNFCe(QStringList& lista, double id_cupom);
    void gerarPagamentosNFCe(QStringList& lista, double id_cupom, const ContextoTagsNFCe& contexto);
    void gerarEmailNFCe(QStringList& lista, TTipoEnvioNFCe tipo, double id_cupom);

    // Time spent writing lines (the field rule) as opposed to running the queries.
    std::chrono::nanoseconds tempoFormatacao{0};

    static const QString& sqlCabecalho();
    static const QString& sqlTotais();
    static const QString& sqlItens();
    static const QString& sqlPagamentos();

private:
    struct Consultas;
    std::unique_ptr<Consultas> q_;
    core::Owned<core::TComponent> dono_;
    int empresa_ = 0;
    QString modelo_;

    void campos(QStringList& lista, db::TDataSet* ds);
    void lerEmpresaModelo(double id_cupom);
    static QString letraAmbiente(const QString& ambiente);
};

} // namespace edoc
