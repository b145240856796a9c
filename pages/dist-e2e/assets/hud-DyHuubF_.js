import{i as e,R as l,u as r}from"./appHost-BIGhtJwi.js";function o(){return r("div",{class:"placeholder",children:"Brindleway HUD"})}e("hud");l(r(o,{}),document.getElementById("root"));
