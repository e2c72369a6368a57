import { forwardRef, memo, type CSSProperties } from 'react';
import {
  alignementCellule,
  alignementEntete,
  densiteDe,
  fonctionSignataire,
  ligneFaitA,
  ligneSignataire,
  orientationDe,
  styleCellule,
  styleEntete,
  verticalDe,
  type ModeleDocument,
} from './documentModel';
import { imagesApplicables } from './imageSources';
import { PADDING_CSS, type AlignH, type CellStyle, type Density } from './tableAlign';
import { alignementTotalFeuille, estColonneLibelle, metaFeuille, niveauxFeuille, pageFeuille, partsColonnes, piedFeuille, sousTitreFeuille, texteInsecable } from './viewerSheet';

function styleCase(h: AlignH, style: CellStyle | undefined, densite: Density): CSSProperties {
  return { textAlign: h, verticalAlign: verticalDe(style), padding: PADDING_CSS[style?.pad ?? densite] };
}

function classeCase(base: string, texte: string): string | undefined {
  return [base, texteInsecable(texte) ? 'doc-insecable' : ''].filter(Boolean).join(' ') || undefined;
}

interface Props {
  modele: ModeleDocument;
  page: number;
}

/** One page of a document drawn as an A4 sheet at its natural size (the viewer scales it; zooming does not redraw it). */
export const A4Sheet = memo(forwardRef<HTMLDivElement, Props>(function A4Sheet({ modele: m, page }, ref) {
  const o = orientationDe(m);
  const p = pageFeuille(m, page);
  const densite = densiteDe(m);
  const images = imagesApplicables(m.structure);
  const signataire = ligneSignataire(m);
  return (
    <div ref={ref} className={`doc-feuille doc-feuille-${o}`} data-testid="apercu-feuille-a4" data-orientation={o}>
      <div className="doc-feuille-bande" />
      <div className="doc-feuille-entete">
        <div>
          <div className="doc-feuille-org">{m.structure.nomOrganisme}</div>
          {niveauxFeuille(m).map((n, i) => (
            <div key={i} className="doc-feuille-niveau">
              {n}
            </div>
          ))}
        </div>
        <div className="doc-feuille-logo">{images.logo ? <img src={images.logo} alt="Logo entreprise" /> : null}</div>
        <div className="doc-feuille-meta">{metaFeuille(m).join('\n')}</div>
      </div>
      <h3 className="doc-feuille-titre">{m.titre}</h3>
      <div className="doc-feuille-soustitre">{sousTitreFeuille(m)}</div>
      {m.entetes.length > 0 ? (
        <table className="doc-feuille-table">
          <colgroup>
            {partsColonnes(m).map((w, c) => (
              <col key={c} style={{ width: w }} />
            ))}
          </colgroup>
          <thead>
            <tr>
              {m.entetes.map((t, c) => (
                <th key={c} scope="col" style={styleCase(alignementEntete(m, c), styleEntete(m, c), densite)}>
                  {t}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {p.lignes.map((ligne, k) => {
              const i = p.debut + k;
              return (
                <tr key={i}>
                  {m.entetes.map((_, c) => (
                    <td
                      key={c}
                      className={classeCase(estColonneLibelle(m, c) ? 'doc-feuille-libelle' : '', ligne[c] ?? '')}
                      style={styleCase(alignementCellule(m, i, c), styleCellule(m, i, c), densite)}
                    >
                      {ligne[c] ?? ''}
                    </td>
                  ))}
                </tr>
              );
            })}
          </tbody>
          {p.totaux ? (
            <tfoot>
              <tr>
                {m.entetes.map((_, c) => (
                  <td key={c} className={classeCase('', p.totaux?.[c] ?? '')} style={{ textAlign: alignementTotalFeuille(m, c), padding: PADDING_CSS[densite] }}>
                    {p.totaux?.[c] ?? ''}
                  </td>
                ))}
              </tr>
            </tfoot>
          ) : null}
        </table>
      ) : null}
      {p.signature ? (
        <div className="doc-feuille-signature">
          <div className="doc-feuille-faita">{ligneFaitA(m)}</div>
          <div className="doc-feuille-fonction">{fonctionSignataire(m)}</div>
          {images.signature || images.cachet ? (
            <>
              <div className="doc-feuille-visuels">
                {images.signature ? <img className="doc-feuille-sig" src={images.signature} alt="Signature" /> : null}
                {images.cachet ? <img className="doc-feuille-cachet" src={images.cachet} alt="Cachet" /> : null}
              </div>
              <div className="doc-feuille-importee">Signature importée</div>
            </>
          ) : (
            <div className="doc-feuille-manuscrit">Signature et cachet</div>
          )}
          {m.structure.signataireNom ? <div className="doc-feuille-signataire">{signataire}</div> : null}
        </div>
      ) : null}
      <div className="doc-feuille-espace" />
      <div className="doc-feuille-pied">
        <span>{m.structure.nomOrganisme}</span>
        <strong>{piedFeuille(m, Math.min(page, p.nbPages - 1), p.nbPages)}</strong>
      </div>
    </div>
  );
}));
