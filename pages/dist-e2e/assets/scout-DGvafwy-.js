import{i as e,R as o,u as r}from"./appHost-BIGhtJwi.js";function t(){return r("div",{class:"placeholder",children:"Brindleway Scouting"})}e("scout");o(r(t,{}),document.getElementById("root"));
