#pragma once
// The load context of the load invoice screens: the window that invoices a load (not part of this
// system) supplies it, and TF_Nota_Faturada and its satellites read it whenever they need the load,
// never keeping a copy.
#include <QString>
#include <QVariant>

class TContextoRomaneio {
public:
    virtual ~TContextoRomaneio() = default;
    // The current load row: NORIX_VEN.ROMANEIO's key and company, the number of its orders whose
    // representative is a cattle dealer ("MARCHANT") and its distribution mode ("DISTRIBUIR").
    virtual QVariant SequencialRomaneio() const = 0;
    virtual QVariant CodigoEmpresa() const = 0;
    virtual double Marchant() const = 0;
    virtual QString Distribuir() const = 0;
    // The company chosen in the opening window, and whether meat-packer companies may not add
    // invoices there.
    virtual QVariant EmpresaSelecionada() const = 0;
    virtual bool BloqueiaAdicao() const = 0;
    // The load's freight flag: "E" when the freight is paid; not known otherwise.
    virtual QString Frete() const { return {}; }

    // A load with cattle-dealer orders, or distributed as 'C', which counts as one.
    bool MarchantOuDistribuido() const { return Marchant() > 0 || Distribuir() == QLatin1String("C"); }
};

// The context of one stored load, read from the database each time it is asked: what a host that
// opens the list on a load number (norix-host --load-invoices) gives it.
class TContextoRomaneioBanco : public TContextoRomaneio {
public:
    explicit TContextoRomaneioBanco(const QVariant& sequencialRomaneio, bool bloqueiaAdicao = false)
        : romaneio_(sequencialRomaneio), bloqueiaAdicao_(bloqueiaAdicao)
    {
    }
    QVariant SequencialRomaneio() const override { return romaneio_; }
    QVariant CodigoEmpresa() const override;
    double Marchant() const override;
    QString Distribuir() const override;
    QVariant EmpresaSelecionada() const override { return CodigoEmpresa(); }
    bool BloqueiaAdicao() const override { return bloqueiaAdicao_; }
    QString Frete() const override;

private:
    QVariant romaneio_;
    bool bloqueiaAdicao_;
};
