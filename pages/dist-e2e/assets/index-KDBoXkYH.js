import{i as e,R as l,u as r}from"./appHost-BIGhtJwi.js";function n(){return r("div",{class:"placeholder",children:"Brindleway"})}e("main");l(r(n,{}),document.getElementById("root"));
