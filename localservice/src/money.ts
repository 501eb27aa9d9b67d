// Money is kept in integer fen; answers carry yuan as a number.
export const SIGNUP_GIFT_FEN = 500;
export const IMAGE_PRICE_FEN = 32;
export const PORTRAIT_PRICE_FEN = 32;
export const SCRIPT_PRICE_FEN = 20;

export const toYuan = (fen: number): number => fen / 100;

export const toFen = (yuan: number): number => Math.round(yuan * 100);
